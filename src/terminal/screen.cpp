// The screen ring and its primitives. Invariant: the 24 screen rows always fit in the
// ring (screenTop + 23 <= NL - 1), every line up to the cursor line exists, and lines past
// the last used line are blanked when the cursor first reaches them.
#include "terminal/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace telvora::terminal {

// Any column count other than 132 becomes 80. Pages are clamped to 0..3, so the ring holds 25, 97,
// 169 or 241 lines.
Screen::Screen(int columns, int scrollPages, std::uint8_t defaultAttribute)
    : nc_(columns == 132 ? 132 : 80), nl_(25 + 72 * std::clamp(scrollPages, 0, 3)),
      cells_(kPlanes * static_cast<std::size_t>(nc_ * nl_)),
      lineSize_(static_cast<std::size_t>(nl_)), attribute_(defaultAttribute),
      defaultAttr_(defaultAttribute) {
    for (int l = 0; l < nl_; ++l)
        blankLine(l);
    reset();
}

// Any size other than Normal halves the width, so 132 columns give 66 cells on a double-size line.
int Screen::lineWidth(int line) const {
    return lineSize(line) == LineSize::Normal ? nc_ : nc_ / 2;
}

// --- Lines of the ring ---------------------------------------------------------------------

void Screen::blankCells(int line, int from, int to) {
    // Clamping keeps the span inside the slot and to at least from, so the memset lengths are
    // never negative. The bound is nc_, not the line width, so the hidden half of a double-size
    // line is blanked too.
    from = std::clamp(from, 0, nc_);
    to = std::clamp(to, from, nc_);
    std::memset(charsAt(line) + from, ' ', static_cast<std::size_t>(to - from));
    // Blanks take the default attribute and no marks, not the current attribute_ (compare
    // backUpAndBlank).
    std::memset(attrsAt(line) + from, defaultAttr_, static_cast<std::size_t>(to - from));
    std::memset(marksAt(line) + from, 0, static_cast<std::size_t>(to - from));
    if (!points_.empty()) std::fill(pointsAt(line) + from, pointsAt(line) + to, U' ');
    damage_.markCells(line, from, to);
}

void Screen::blankLine(int line) {
    blankCells(line, 0, nc_);
    lineSize_[slot(line)] = LineSize::Normal;
}

void Screen::copyLine(int to, int from) {
    // The three byte planes lie side by side in a slot, so one memcpy copies characters,
    // attributes and marks.
    std::memcpy(charsAt(to), charsAt(from), kPlanes * static_cast<std::size_t>(nc_));
    if (!points_.empty()) std::copy_n(pointsAt(from), nc_, pointsAt(to));
    lineSize_[slot(to)] = lineSize_[slot(from)];
    damage_.markLine(to);
}

// Capped at the ring's last line. Newly reached slots are blanked because they may still hold
// lines from before the ring wrapped.
void Screen::ensureLine(int line) {
    line = std::min(line, nl_ - 1);
    while (lastUsed_ < line)
        blankLine(++lastUsed_);
}

// Moving base_ on renumbers every line n lower, so each stored line number drops by n to keep
// naming the same content. With 25 lines, base_ 24 and n 1, base_ becomes 0.
void Screen::dropOldest(int n) {
    base_ = (base_ + static_cast<std::size_t>(n)) % static_cast<std::size_t>(nl_);
    dropped_ += static_cast<std::uint64_t>(n);
    screenTop_ -= n;
    regionTop_ -= n;
    regionBottom_ -= n;
    cursorLine_ -= n;
    lastUsed_ -= n;
    if (viewTop_ < n) damage_.markAll(); // the view's first rows now show other lines
    viewTop_ = std::max(0, viewTop_ - n);
    damage_.shift(n);
}

void Screen::moveToLine(int line) {
    wrapPending_ = false;
    ensureLine(line);
    cursorLine_ = line;
    clampColumnToLine();
}

void Screen::clampColumnToLine() {
    cursorCol_ = std::clamp(cursorCol_, 0, lineWidth(cursorLine_) - 1);
}

// --- Scrolling -------------------------------------------------------------------------------

void Screen::scrollScreenUp() {
    // When the screen's bottom is already the ring's last line, the oldest line goes first so the
    // next line fits. With 25 lines and screenTop 1, lastRow is 24: one line is dropped and
    // screenTop returns to 1.
    if (lastRow() + 1 > nl_ - 1) dropOldest(1);
    ++screenTop_;
    ++regionTop_;
    ++regionBottom_;
    // The new bottom line is created and blanked by moveToLine's ensureLine.
    moveToLine(cursorLine_ + 1);
}

void Screen::scrollRegionUp() {
    ensureLine(regionBottom_);
    // Copying top-down reads each source line before it is overwritten. The region's top line is
    // lost, not kept as history.
    for (int l = regionTop_; l < regionBottom_; ++l)
        copyLine(l, l + 1);
    blankLine(regionBottom_);
}

void Screen::scrollRegionDown() {
    ensureLine(regionBottom_);
    // Copying bottom-up, the mirror of scrollRegionUp, so no source is overwritten before it is
    // read.
    for (int l = regionBottom_; l > regionTop_; --l)
        copyLine(l, l - 1);
    blankLine(regionTop_);
}

void Screen::newLine() {
    wrapPending_ = false;
    // The listener gets the line being left, before any scroll renumbers or overwrites it.
    if (newLineListener_) newLineListener_->lineEnded(cursorLine_);
    if (cursorLine_ == regionBottom_) {
        // Only a full-screen region pushes its top line into history. A partial region scrolls
        // inside itself.
        if (fullScreenRegion())
            scrollScreenUp();
        else
            scrollRegionUp();
    } else if (cursorLine_ < lastRow()) {
        // Below the region the cursor goes down to the screen's last row and stops there without
        // scrolling.
        moveToLine(cursorLine_ + 1);
    }
    clampColumnToLine();
}

void Screen::reverseIndex() {
    wrapPending_ = false;
    // Above the region but on the screen the cursor just moves up. At the screen's top outside the
    // region nothing happens.
    if (cursorLine_ == regionTop_)
        scrollRegionDown();
    else if (cursorLine_ > screenTop_)
        moveToLine(cursorLine_ - 1);
    clampColumnToLine();
}

void Screen::insertLines(int n) {
    if (cursorLine_ < regionTop_ || cursorLine_ > regionBottom_) return;
    // n is at most the lines from the cursor to the region bottom. With the bottom at 23, the
    // cursor at 20 and n 10, n becomes 4: nothing is copied and all four lines are blanked.
    n = std::clamp(n, 1, regionBottom_ - cursorLine_ + 1);
    ensureLine(regionBottom_);
    // Copying from the bottom up reads each source before it is overwritten.
    for (int l = regionBottom_; l >= cursorLine_ + n; --l)
        copyLine(l, l - n);
    for (int l = cursorLine_; l < cursorLine_ + n; ++l)
        blankLine(l);
    setColumn(0);
}

void Screen::deleteLines(int n) {
    if (cursorLine_ < regionTop_ || cursorLine_ > regionBottom_) return;
    n = std::clamp(n, 1, regionBottom_ - cursorLine_ + 1);
    ensureLine(regionBottom_);
    // Copying top-down so sources are read first. The n lines freed at the region bottom are
    // blanked next.
    for (int l = cursorLine_; l + n <= regionBottom_; ++l)
        copyLine(l, l + n);
    for (int l = regionBottom_ - n + 1; l <= regionBottom_; ++l)
        blankLine(l);
    setColumn(0);
}

void Screen::scrollUp(int n) {
    // Clamping to the region's height bounds the loop: beyond that every line is blank anyway.
    n = std::clamp(n, 1, regionBottom_ - regionTop_ + 1);
    for (int i = 0; i < n; ++i)
        scrollRegionUp();
    clampColumnToLine();
}

void Screen::scrollDown(int n) {
    n = std::clamp(n, 1, regionBottom_ - regionTop_ + 1);
    for (int i = 0; i < n; ++i)
        scrollRegionDown();
    clampColumnToLine();
}

bool Screen::setScrollRegion(int top, int bottom) {
    // Rows are 1-based and relative to the screen top. A one-row region (top == bottom) is
    // refused.
    if (top < 1 || bottom > kRows || top >= bottom) return false;
    regionTop_ = screenTop_ + top - 1;
    regionBottom_ = screenTop_ + bottom - 1;
    return true;
}

void Screen::resetScrollRegion() {
    regionTop_ = screenTop_;
    regionBottom_ = lastRow();
}

// --- Characters ------------------------------------------------------------------------------

void Screen::setUnicode(bool on, char32_t (*glyph)(std::uint8_t)) {
    if (on == unicode()) return;
    if (!on) {
        // Swapping with an empty vector frees the plane's memory, and unicode() turns false
        // because it tests emptiness.
        std::vector<char32_t>().swap(points_);
        return;
    }
    points_.resize(static_cast<std::size_t>(nc_) * static_cast<std::size_t>(nl_));
    // Every slot is converted, history included, so scrolling back shows code points too.
    for (int l = 0; l < nl_; ++l)
        std::transform(charsAt(l), charsAt(l) + nc_, pointsAt(l), glyph);
    damage_.markAll();
}

void Screen::wrapIfPending(bool autoWrap) {
    if (!wrapPending_) return;
    // The pending wrap is dropped even without autowrap, so a cursor parked in the last column
    // stays there.
    wrapPending_ = false;
    if (autoWrap) {
        cursorCol_ = 0;
        newLine();
    }
}

void Screen::writeText(const std::uint8_t* p, std::size_t n, bool autoWrap) {
    // Each pass writes as much of the run as fits before the line's end. With width 80, column 75
    // and 10 bytes, the first pass takes 5 and wraps, and the second writes 5 on the next line.
    while (n > 0) {
        wrapIfPending(autoWrap);
        int w = lineWidth(cursorLine_);
        // After this room is at least 1, so each pass takes a byte and the loop ends.
        if (cursorCol_ >= w) cursorCol_ = w - 1;
        std::size_t room = static_cast<std::size_t>(w - cursorCol_);
        std::size_t take = std::min(n, room);
        if (!points_.empty()) {
            // Halves of wide characters at the chunk's edges are blanked before overwriting. The
            // code plane gets the raw bytes.
            splitWideAt(cursorCol_, cursorCol_ + static_cast<int>(take));
            std::copy_n(p, take, pointsAt(cursorLine_) + cursorCol_);
        }
        std::memcpy(charsAt(cursorLine_) + cursorCol_, p, take);
        std::memset(attrsAt(cursorLine_) + cursorCol_, attribute_, take);
        std::memset(marksAt(cursorLine_) + cursorCol_, mark_, take);
        damage_.markCells(cursorLine_, cursorCol_, cursorCol_ + static_cast<int>(take));
        p += take;
        n -= take;
        // The run ended before the line's end: the cursor stands after it.
        if (take < room) {
            cursorCol_ += static_cast<int>(take);
        } else if (autoWrap && deferWrap_) {
            // The cursor stays in the last column. The next write wraps first through
            // wrapIfPending.
            cursorCol_ = w - 1;
            wrapPending_ = true;
        } else if (autoWrap) {
            cursorCol_ = 0;
            newLine();
        } else {
            cursorCol_ = w - 1;
            if (n > 0) { // each further byte overwrites the last cell: the last one stays
                charsAt(cursorLine_)[cursorCol_] = p[n - 1];
                if (!points_.empty()) pointsAt(cursorLine_)[cursorCol_] = p[n - 1];
                n = 0;
            }
        }
    }
}

void Screen::insertChar(std::uint8_t c, bool autoWrap) {
    wrapIfPending(autoWrap);
    int w = lineWidth(cursorLine_);
    // The shift frees the cursor cell and loses the line's last cell. The byte also serves as its
    // code point.
    shiftCells(cursorCol_, 1);
    storeCell(c, c);
    if (cursorCol_ < w - 1) {
        ++cursorCol_;
    } else if (autoWrap && deferWrap_) {
        wrapPending_ = true;
    } else if (autoWrap) {
        cursorCol_ = 0;
        newLine();
    }
}

void Screen::storeCell(char32_t c, std::uint8_t byte) {
    // The current attribute and mark go with the cell. The cursor does not move: callers advance
    // it.
    charsAt(cursorLine_)[cursorCol_] = byte;
    attrsAt(cursorLine_)[cursorCol_] = attribute_;
    marksAt(cursorLine_)[cursorCol_] = mark_;
    if (!points_.empty()) pointsAt(cursorLine_)[cursorCol_] = c;
    damage_.markCells(cursorLine_, cursorCol_, cursorCol_ + 1);
}

void Screen::splitWideAt(int from, int to) {
    // Called only while the code plane exists. A tail at `from` would lose its head, and a tail at
    // `to` would lose its head to the write. Either way the pair is blanked. With a wide character
    // in cells 4-5 and a write from 5, cells 4 and 5 become blanks.
    char32_t* c = pointsAt(cursorLine_);
    std::uint8_t* b = charsAt(cursorLine_);
    const int w = lineWidth(cursorLine_);
    auto blankPair = [&](int head) {
        c[head] = c[head + 1] = U' ';
        b[head] = b[head + 1] = ' ';
        damage_.markCells(cursorLine_, head, head + 2);
    };
    // A wide character whose tail is the first cell written, or the first cell kept.
    if (from > 0 && from < w && c[from] == kWideTail) blankPair(from - 1);
    if (to > 0 && to < w && c[to] == kWideTail) blankPair(to - 1);
}

void Screen::writeChar(char32_t c, std::uint8_t byte, int width, bool autoWrap, bool insert) {
    wrapIfPending(autoWrap);
    int w = lineWidth(cursorLine_);
    if (cursorCol_ >= w) cursorCol_ = w - 1;
    // Widths other than 2, and wide characters on a line under two cells, count as one cell.
    width = width == 2 && w >= 2 ? 2 : 1;
    // With width 80 the last start for a wide character is column 78, so column 79 has no room for
    // both halves.
    if (width == 2 && cursorCol_ > w - 2) {
        // No room for both halves: a new line first, or the last two cells.
        if (autoWrap) {
            cursorCol_ = 0;
            newLine();
            w = lineWidth(cursorLine_);
        } else {
            cursorCol_ = w - 2;
        }
    }
    if (insert) shiftCells(cursorCol_, width);
    if (!points_.empty()) splitWideAt(cursorCol_, cursorCol_ + width);
    storeCell(c, byte);
    if (width == 2) {
        // The cursor steps over for the tail cell and comes back, so the advance below counts from
        // the head.
        ++cursorCol_;
        storeCell(kWideTail, ' ');
        --cursorCol_;
    }
    // Column 78 plus width 2 reaches 80 on an 80-cell line, so the wrap branch runs.
    if (cursorCol_ + width < w) {
        cursorCol_ += width;
    } else if (autoWrap && deferWrap_) {
        cursorCol_ = w - 1;
        wrapPending_ = true;
    } else if (autoWrap) {
        cursorCol_ = 0;
        newLine();
    } else {
        cursorCol_ = w - 1;
    }
}

void Screen::shiftCells(int from, int by) {
    const int w = lineWidth(cursorLine_);
    from = std::clamp(from, 0, w);
    // kept is the number of cells that survive the move. From 10 by 3 on 80 cells, 67 cells move
    // from 10..76 to 13..79. A left shift leaves stale cells at the end, which callers blank.
    const int kept = std::max(0, w - from - std::abs(by));
    for (std::uint8_t* plane : {charsAt(cursorLine_), attrsAt(cursorLine_), marksAt(cursorLine_)}) {
        if (by > 0)
            std::memmove(plane + from + by, plane + from, static_cast<std::size_t>(kept));
        else
            std::memmove(plane + from, plane + from - by, static_cast<std::size_t>(kept));
    }
    if (char32_t* c = points_.empty() ? nullptr : pointsAt(cursorLine_)) {
        if (by > 0)
            std::copy_backward(c + from, c + from + kept, c + from + by + kept);
        else
            std::copy(c + from - by, c + from - by + kept, c + from);
    }
    // Everything from `from` to the line's end may have changed, so all of it is marked.
    damage_.markCells(cursorLine_, from, w);
}

void Screen::insertBlanks(int n) {
    wrapPending_ = false;
    const int w = lineWidth(cursorLine_);
    // n is at most the cells left to the line's end. The new cells take the default attribute.
    n = std::clamp(n, 1, w - cursorCol_);
    shiftCells(cursorCol_, n);
    blankCells(cursorLine_, cursorCol_, cursorCol_ + n);
}

void Screen::deleteChars(int n) {
    wrapPending_ = false;
    const int w = lineWidth(cursorLine_);
    n = std::clamp(n, 1, w - cursorCol_);
    shiftCells(cursorCol_, -n);
    // Blanks fill the n cells freed at the line's end.
    blankCells(cursorLine_, w - n, w);
}

void Screen::eraseChars(int n) {
    wrapPending_ = false;
    const int w = lineWidth(cursorLine_);
    blankCells(cursorLine_, cursorCol_, cursorCol_ + std::clamp(n, 1, w - cursorCol_));
}

void Screen::alignmentPattern() {
    resetScrollRegion();
    for (int l = screenTop_; l <= lastRow(); ++l) {
        ensureLine(l);
        // blankLine first resets attributes, marks and line size. Only the characters become E.
        blankLine(l);
        std::memset(charsAt(l), 'E', static_cast<std::size_t>(nc_));
        if (!points_.empty()) std::fill_n(pointsAt(l), nc_, U'E');
    }
    // Absolute home: origin mode is not used here.
    gotoRowColumn(1, 1, false);
}

// --- Cursor moves ----------------------------------------------------------------------------

void Screen::setColumn(int col) {
    wrapPending_ = false;
    cursorCol_ = col;
    clampColumnToLine();
}

void Screen::moveRight(int n) {
    // Adding in long keeps a huge n from overflowing int. A negative n moves nothing.
    setColumn(static_cast<int>(std::min<long>(static_cast<long>(cursorCol_) + std::max(0, n),
                                              lineWidth(cursorLine_) - 1)));
}

void Screen::moveLeft(int n) {
    setColumn(std::max(0, cursorCol_ - std::max(0, n)));
}

void Screen::moveUp(int n) {
    // The bound is the region top when the cursor is at or below it, else the screen top. Taking
    // min with cursorLine_ stops a cursor already above that bound from being pulled down.
    int top = std::min(cursorLine_ >= regionTop_ ? regionTop_ : screenTop_, cursorLine_);
    moveToLine(std::max(top, cursorLine_ - std::max(0, n)));
}

void Screen::moveDown(int n) {
    // The mirror of moveUp: a cursor below the region stops at the screen's last row and never
    // moves up.
    int bottom = std::max(cursorLine_ <= regionBottom_ ? regionBottom_ : lastRow(), cursorLine_);
    moveToLine(std::min(bottom, cursorLine_ + std::max(0, n)));
}

void Screen::gotoRow(int row, bool originMode) {
    const int col = cursorCol_;
    // The 0-based column is passed as 1-based so gotoRowColumn keeps it.
    gotoRowColumn(row, col + 1, originMode);
}

void Screen::gotoRowColumn(int row, int col, bool originMode) {
    row = std::clamp(row, 1, kRows);
    col = std::clamp(col, 1, nc_);
    // In origin mode rows count from the region top and stop at its bottom. setColumn then clamps
    // the column to the line's width.
    int line = originMode ? std::min(regionTop_ + row - 1, regionBottom_) : screenTop_ + row - 1;
    moveToLine(line);
    setColumn(col - 1);
}

void Screen::backspace(bool destructive) {
    wrapPending_ = false;
    if (cursorCol_ == 0) return;
    --cursorCol_;
    if (!destructive) return;
    // A destructive backspace stores a blank with the current attribute and mark.
    storeCell(U' ', ' ');
}

void Screen::tab(int width) {
    wrapPending_ = false;
    width = std::clamp(width, 1, nc_);
    int w = lineWidth(cursorLine_);
    // The next multiple of width: column 13 with width 8 gives 16.
    int target = (cursorCol_ / width + 1) * width;
    if (target <= w - 1) {
        cursorCol_ = target;
        return;
    }
    // Past the last column the tab goes on to the next line with the remainder: column 75, width 8
    // on 80 cells gives 80, so column 0 of the next line.
    newLine();
    setColumn(target - w);
}

void Screen::tabToStop(int n) {
    wrapPending_ = false;
    const int last = lineWidth(cursorLine_) - 1;
    for (int i = 0; i < n && cursorCol_ < last; ++i) {
        // upper_bound finds the first stop strictly right of the cursor. Without one, or with a
        // stop past the line, the cursor goes to the last column. This relies on tabStops_ staying
        // sorted.
        auto it = std::upper_bound(tabStops_.begin(), tabStops_.end(), cursorCol_);
        cursorCol_ = it == tabStops_.end() ? last : std::min(*it, last);
    }
}

void Screen::backTabToStop(int n) {
    wrapPending_ = false;
    for (int i = 0; i < n && cursorCol_ > 0; ++i) {
        // lower_bound finds the first stop at or right of the cursor, so the one before it is the
        // nearest stop to the left. With none the cursor goes to column 0.
        auto it = std::lower_bound(tabStops_.begin(), tabStops_.end(), cursorCol_);
        cursorCol_ = it == tabStops_.begin() ? 0 : *std::prev(it);
    }
}

void Screen::backTab(int n, int width) {
    width = std::clamp(width, 1, nc_);
    // Column 17 with width 8 gives 16, and column 16 gives 8.
    for (int i = 0; i < n && cursorCol_ > 0; ++i)
        setColumn((cursorCol_ - 1) / width * width);
}

void Screen::backUpAndBlank(int n) {
    int from = std::max(0, cursorCol_ - std::max(0, n));
    // Unlike blankCells this uses the current attribute and mark. It leaves a pending wrap in
    // place.
    std::memset(charsAt(cursorLine_) + from, ' ', static_cast<std::size_t>(cursorCol_ - from));
    std::memset(attrsAt(cursorLine_) + from, attribute_,
                static_cast<std::size_t>(cursorCol_ - from));
    std::memset(marksAt(cursorLine_) + from, mark_, static_cast<std::size_t>(cursorCol_ - from));
    if (!points_.empty())
        std::fill(pointsAt(cursorLine_) + from, pointsAt(cursorLine_) + cursorCol_, U' ');
    damage_.markCells(cursorLine_, from, cursorCol_);
    cursorCol_ = from;
}

void Screen::saveCursor() {
    // The row is kept relative to the screen top, so a restore after scrolling lands on the same
    // screen row.
    savedRow_ = cursorLine_ - screenTop_;
    savedCol_ = cursorCol_;
}

void Screen::restoreCursor() {
    moveToLine(screenTop_ + std::clamp(savedRow_, 0, kRows - 1));
    setColumn(savedCol_);
}

// --- Erasing ---------------------------------------------------------------------------------

void Screen::eraseToLineEnd() {
    blankCells(cursorLine_, cursorCol_, nc_);
}
void Screen::eraseFromLineStart() {
    // The +1 includes the cursor cell. blankCells clamps the end to the line.
    blankCells(cursorLine_, 0, cursorCol_ + 1);
}
void Screen::eraseLine() {
    blankCells(cursorLine_, 0, nc_);
}

void Screen::eraseToScreenEnd() {
    eraseToLineEnd();
    // Lines past lastUsed_ are skipped: ensureLine blanks them when they are first reached.
    for (int l = cursorLine_ + 1; l <= std::min(lastRow(), lastUsed_); ++l)
        blankCells(l, 0, nc_);
}

void Screen::eraseFromScreenTop() {
    for (int l = screenTop_; l < cursorLine_; ++l)
        blankCells(l, 0, nc_);
    eraseFromLineStart();
}

void Screen::clearScreen() {
    // A VT-102 keeps its margins through an erase: the region keeps its rows on the new
    // screen (a region reset to the whole screen would let origin-mode text escape it).
    const int regionTopRow = regionTop_ - screenTop_, regionBottomRow = regionBottom_ - screenTop_;
    int excess = lastUsed_ + 1 + (kRows - 1) - (nl_ - 1);
    if (excess > 0) dropOldest(excess);
    int top = lastUsed_ + 1;
    ensureLine(top);
    screenTop_ = top;
    cursorLine_ = top;
    cursorCol_ = 0;
    wrapPending_ = false;
    // The view jumps to the new, empty screen.
    viewTop_ = top;
    regionTop_ = top + std::clamp(regionTopRow, 0, kRows - 1);
    regionBottom_ = top + std::clamp(regionBottomRow, 0, kRows - 1);
    damage_.markAll();
}

void Screen::reset() {
    base_ = 0;
    std::fill(lineSize_.begin(), lineSize_.end(), LineSize::Normal);
    lastUsed_ = 0;
    blankLine(0);
    cursorLine_ = cursorCol_ = 0;
    wrapPending_ = false;
    screenTop_ = viewTop_ = 0;
    savedRow_ = savedCol_ = 0;
    resetScrollRegion();
    attribute_ = defaultAttr_;
    mark_ = 0;
    damage_.markAll();
}

void Screen::setLineSize(LineSize size) {
    lineSize_[slot(cursorLine_)] = size;
    damage_.markLine(cursorLine_);
    // A double size halves the width, so the cursor may need pulling back.
    clampColumnToLine();
}

void Screen::resetLineSizesFromCursor() {
    // Lines past lastUsed_ are skipped because ensureLine resets their size when it blanks them.
    for (int l = cursorLine_; l <= std::min(lastRow(), lastUsed_); ++l) {
        if (lineSize_[slot(l)] == LineSize::Normal) continue;
        lineSize_[slot(l)] = LineSize::Normal;
        damage_.markLine(l);
    }
}

// --- Tab stops and the view ------------------------------------------------------------------

void Screen::setTabStop() {
    // The list stays sorted and free of duplicates, as tabToStop and backTabToStop need, and holds
    // at most kMaxTabStops stops.
    auto it = std::lower_bound(tabStops_.begin(), tabStops_.end(), cursorCol_);
    if (it != tabStops_.end() && *it == cursorCol_) return;
    if (tabStops_.size() >= kMaxTabStops) return;
    tabStops_.insert(it, cursorCol_);
}

void Screen::setTabStopsEvery(int width) {
    width = std::clamp(width, 1, nc_);
    tabStops_.clear();
    // Column 0 is never a stop. Width 8 on 80 columns gives the 9 stops 8, 16, …, 72.
    for (int c = width; c < nc_; c += width)
        tabStops_.push_back(c);
}

void Screen::clearTabStop() {
    // Removes the stop at the cursor column, if there is one.
    std::erase(tabStops_, cursorCol_);
}

void Screen::setViewTop(int line) {
    // The view top is kept within 0..lastUsed_. Any change repaints the whole view.
    int v = std::clamp(line, 0, std::max(0, lastUsed_));
    if (v != viewTop_) damage_.markAll();
    viewTop_ = v;
}

void Screen::keepCursorVisible(int rows) {
    rows = std::max(1, rows);
    if (cursorLine_ < viewTop_)
        setViewTop(cursorLine_);
    else if (cursorLine_ > viewTop_ + rows - 1)
        setViewTop(cursorLine_ - rows + 1);
}

} // namespace telvora::terminal
