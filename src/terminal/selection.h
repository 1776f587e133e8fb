// Text taken from the screen ring: the Copy Text block of a selection and the word under
// a double-click. Cells are numbered line x NC + column.
#pragma once
#include "terminal/screen.h"

#include <string>

namespace telvora::terminal {

struct CellSpan {
    long from = 0; // first cell
    long to = 0;   // one past the last cell
    bool empty() const { return to <= from; }
};

// The selected characters: within one line the cells [from, to); across lines the rest of
// the first line, CR LF and each whole line between, CR LF and the last line's cells
// before the end column, and a final CR LF. Cells outside the ring are left out.
std::string copyText(const Screen& screen, CellSpan span);
// Cells [from, to) of a line as text: the stored bytes, or UTF-8 on a UTF-8 screen (the
// right halves of wide characters left out).
void appendCellText(std::string& out, const Screen& screen, int line, int from, int to);

// What a double-click at (line, col) sends, without the CR that follows it: with
// oneChar the letter or digit clicked, else the run of letters, digits and "." from the
// clicked cell to the end of the line. Bytes above 127 never belong to a word.
std::string wordAt(const Screen& screen, int line, int col, bool oneChar);
// The cells the double-click highlights (from the clicked cell, the word's length).
CellSpan wordSpan(const Screen& screen, int line, int col, bool oneChar);

} // namespace telvora::terminal
