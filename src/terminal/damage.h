// Which lines of the screen ring changed since the view last painted: a range of line
// numbers, or everything, and the columns the changes covered. Line numbers move down by
// one each time the full ring drops its oldest line, and the range moves with them.
#pragma once
#include <algorithm>
#include <climits>

namespace telvora::terminal {

class Damage {
public:
    void markLine(int line) { markCells(line, 0, INT_MAX); }
    void markLines(int first, int last) {
        if (first > last) return;
        noteLines(first, last);
        colFrom_ = 0;
        colTo_ = INT_MAX;
    }
    // Cells [from, to) of one line: an echoed key repaints its cell, not its row.
    void markCells(int line, int from, int to) {
        if (from >= to) return;
        const bool fresh = empty();
        noteLines(line, line);
        colFrom_ = fresh ? from : std::min(colFrom_, from);
        colTo_ = fresh ? to : std::max(colTo_, to);
    }
    void markAll() { all_ = true; }
    // The ring dropped `n` oldest lines: every line number went down by n.
    void shift(int n) {
        if (empty()) return;
        first_ = std::max(0, first_ - n);
        last_ -= n;
        if (last_ < 0) clearRange();
    }
    bool empty() const { return last_ < first_ && !all_; }
    bool all() const { return all_; }
    bool contains(int line) const { return all_ || (line >= first_ && line <= last_); }
    int first() const { return first_; }
    int last() const { return last_; }
    // The columns [columnFrom, columnTo) changed on the lines of the range; columnTo is
    // INT_MAX when a change reached the line's end or covered whole lines.
    int columnFrom() const { return colFrom_; }
    int columnTo() const { return colTo_; }
    void clear() {
        all_ = false;
        clearRange();
    }

private:
    void noteLines(int first, int last) {
        first_ = empty() ? first : std::min(first_, first);
        last_ = empty() ? last : std::max(last_, last);
    }
    void clearRange() {
        first_ = 0;
        last_ = -1;
        colFrom_ = 0;
        colTo_ = INT_MAX;
    }
    int first_ = 0;
    int last_ = -1;
    int colFrom_ = 0;
    int colTo_ = INT_MAX;
    bool all_ = false;
};

} // namespace telvora::terminal
