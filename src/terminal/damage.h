// Which lines of the screen ring changed since the view last painted: a range of line
// numbers, or everything. Line numbers move down by one each time the full ring drops its
// oldest line, and the range moves with them.
#pragma once
#include <algorithm>

namespace telvora::terminal {

class Damage {
public:
    void markLine(int line) { markLines(line, line); }
    void markLines(int first, int last) {
        if (first > last) return;
        first_ = empty() ? first : std::min(first_, first);
        last_ = empty() ? last : std::max(last_, last);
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
    void clear() {
        all_ = false;
        clearRange();
    }

private:
    void clearRange() {
        first_ = 0;
        last_ = -1;
    }
    int first_ = 0;
    int last_ = -1;
    bool all_ = false;
};

} // namespace telvora::terminal
