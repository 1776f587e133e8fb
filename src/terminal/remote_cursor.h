// What a right double-click sends to move the host's cursor to a cell: one cursor key per
// column and per line of distance, in the keys the emulation's host understands (ECMA-48
// CUF/CUB/CUD/CUU for VT-102, the VT52's ESC C / ESC D / ESC B / ESC A for VT-52).
#pragma once
#include "terminal/screen.h"
#include "terminal/settings.h"

#include <string>

namespace telvora::terminal {

// Empty for the other emulations, for a cell outside the screen's 24 rows, or when the
// cursor is already there. Columns go first, then lines.
std::string remoteCursorKeys(const Screen& screen, Emulation e, int line, int column);

} // namespace telvora::terminal
