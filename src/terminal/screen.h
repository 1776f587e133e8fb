// The screen ring: NC columns (80 or 132) by NL = 25 + 72 x pages lines, each line its NC
// characters followed by their NC attribute bytes and NC mark bytes (blink and reverse of
// the Ansi emulations, which have no room for them in the attribute), plus one line-size
// byte per line. A UTF-8 screen also keeps a code-point plane beside it (one char32_t a
// cell); other screens have none and never pay for it. On a UTF-8 screen the byte plane
// still holds a byte for each cell (ASCII as it is, other characters as their PC byte or
// "?"), so readers of bytes keep working.
// Line numbers run 0 (oldest kept) .. NL-1; the terminal's 24-row screen starts at
// screenTop(). Holds the cursor, scroll region, saved cursor, tab stops and the damaged
// lines, and the primitives the emulations act through. No drawing happens here.
#pragma once
#include "terminal/damage.h"

#include <cstdint>
#include <vector>

namespace telvora::terminal {

// Told each time the cursor leaves a line by a new line (printer echo, macro recorder).
class NewLineListener {
public:
    virtual ~NewLineListener() = default;
    virtual void lineEnded(int line) = 0;
};

// Cell marks beside the attribute byte.
enum CellMark : std::uint8_t { MarkBlink = 1, MarkReverse = 2 };

// The code point of the cell right of a wide character (two cells on the screen); beyond
// every Unicode code point.
constexpr char32_t kWideTail = 0x110000;

enum class LineSize : std::uint8_t {
    Normal = 0,
    DoubleHeightTop = 1,    // not drawn: the line below draws over it
    DoubleHeightBottom = 2, // drawn double width and height, covering the line above too
    DoubleWidth = 3,
};

class Screen {
public:
    static constexpr int kRows = 24;
    static constexpr int kMaxTabStops = 132; // one per column

    Screen(int columns = 80, int scrollPages = 0, std::uint8_t defaultAttribute = 0);

    int columns() const { return nc_; }
    int lines() const { return nl_; }
    // A UTF-8 screen: cells also hold Unicode code points. Switching it on fills the code
    // plane from the byte plane through `glyph`; switching it off drops the plane.
    bool unicode() const { return !points_.empty(); }
    void setUnicode(bool on, char32_t (*glyph)(std::uint8_t));

    // Cells of line n (0 <= n < lines()).
    const std::uint8_t* chars(int line) const { return &cells_[slotOffset(line)]; }
    const std::uint8_t* attrs(int line) const { return &cells_[slotOffset(line) + nc_]; }
    const std::uint8_t* marks(int line) const { return &cells_[slotOffset(line) + 2 * nc_]; }
    // The code points of line n on a UTF-8 screen, else nullptr.
    const char32_t* codePoints(int line) const {
        return points_.empty() ? nullptr : &points_[pointOffset(line)];
    }
    LineSize lineSize(int line) const { return lineSize_[slot(line)]; }
    // Characters that fit on the line: half the columns on double-size lines.
    int lineWidth(int line) const;

    int cursorLine() const { return cursorLine_; }
    int cursorColumn() const { return cursorCol_; }
    int cursorRow() const { return cursorLine_ - screenTop_; } // 0..23
    int lastUsedLine() const { return lastUsed_; }
    int screenTop() const { return screenTop_; }
    int regionTop() const { return regionTop_; }
    int regionBottom() const { return regionBottom_; }
    int viewTop() const { return viewTop_; }
    // Oldest lines dropped since the buffer was made (line number + this = a stable id).
    std::uint64_t droppedLines() const { return dropped_; }

    std::uint8_t attribute() const { return attribute_; }
    void setAttribute(std::uint8_t a) { attribute_ = a; }
    std::uint8_t mark() const { return mark_; }
    void setMark(std::uint8_t m) { mark_ = m; }
    std::uint8_t defaultAttribute() const { return defaultAttr_; }
    void setDefaultAttribute(std::uint8_t a) { defaultAttr_ = a; }

    void setNewLineListener(NewLineListener* l) { newLineListener_ = l; }

    Damage& damage() { return damage_; }
    const Damage& damage() const { return damage_; }

    // --- Output of characters --------------------------------------------------------
    // With deferred wrap (a DEC terminal's last-column flag) a character written in the
    // last column leaves the cursor there and the wrap waits for the next character; any
    // cursor move cancels it. Without it the wrap follows the last column at once.
    void setDeferredWrap(bool on) { deferWrap_ = on; }
    bool wrapPending() const { return wrapPending_; }
    // Stores n printable bytes from the cursor on; wraps at the line's end when autoWrap
    // is on, else overwrites the last cell.
    void writeText(const std::uint8_t* p, std::size_t n, bool autoWrap);
    // Insert mode: shifts the rest of the line right by one and stores c at the cursor.
    void insertChar(std::uint8_t c, bool autoWrap);
    // UTF-8 screens: one character `width` (1 or 2) cells wide, `byte` its byte-plane stand-
    // in. A wide one that does not fit before the line's end wraps first (without autowrap
    // it takes the last two cells). Writing over half of a wide character blanks the other
    // half. In insert mode the rest of the line moves right first.
    void writeChar(char32_t c, std::uint8_t byte, int width, bool autoWrap, bool insert);
    // Inserts n blanks at the cursor (the rest of the line moves right, the end is lost).
    void insertBlanks(int n);
    // Deletes n characters at the cursor (the rest moves left, blanks come in at the end).
    void deleteChars(int n);
    // Blanks n cells from the cursor on, within the line; the cursor stays.
    void eraseChars(int n);
    // Fills the screen with "E" (the alignment pattern), margins reset, cursor home.
    void alignmentPattern();

    // --- Cursor moves, all bounded to the screen ----------------------------------------
    void newLine();      // down one line; at the region bottom the region scrolls up
    void reverseIndex(); // up one line; at the region top the region scrolls down
    void carriageReturn() { setColumn(0); }
    void setColumn(int col);
    void moveRight(int n); // stops at the last column
    void moveLeft(int n);
    // Up and down stop at the region's margin when the cursor starts inside it, else at the
    // screen's edge.
    void moveUp(int n);
    void moveDown(int n);
    void gotoRowColumn(int row, int col, bool originMode); // 1-based
    void gotoRow(int row, bool originMode);                // 1-based, column kept
    void backspace(bool destructive);
    void tab(int width);
    // To the next (previous) tab stop of the list, n times; the margins stop it.
    void tabToStop(int n);
    void backTabToStop(int n);
    // Back n multiples of `width`, not before column 0.
    void backTab(int n, int width);
    // Moves the cursor back n columns (not before column 0) and blanks the cells passed.
    void backUpAndBlank(int n);

    void saveCursor();
    void restoreCursor();

    // --- Erasing and scrolling ------------------------------------------------------------
    void eraseToLineEnd();
    void eraseFromLineStart(); // up to and including the cursor cell
    void eraseLine();
    void eraseToScreenEnd();
    void eraseFromScreenTop(); // up to and including the cursor cell
    void clearScreen();        // the old screen becomes history
    void reset();              // empty ring, cursor home
    void insertLine() { insertLines(1); }
    // Inside the scroll region only: lines move down (up) from the cursor line, n at most
    // to the region's bottom; the cursor goes to column 0.
    void insertLines(int n);
    void deleteLines(int n);
    // The scroll region's lines move up (down) n places; blanks come in; the cursor stays.
    void scrollUp(int n);
    void scrollDown(int n);
    // Returns false (and changes nothing) for a region outside rows 1..24 or top >= bottom.
    bool setScrollRegion(int top, int bottom);
    void resetScrollRegion();
    void setLineSize(LineSize size);
    void resetLineSizesFromCursor();

    // --- Tab stops (ESC H, CSI g); the plain TAB uses the fixed tab width --------------------
    void setTabStop();
    void clearTabStop();
    void clearTabStops() { tabStops_.clear(); }
    // Stops every `width` columns (a DEC terminal's power-on stops with width 8).
    void setTabStopsEvery(int width);
    const std::vector<int>& tabStops() const { return tabStops_; }

    // --- The view ----------------------------------------------------------------------
    void setViewTop(int line);
    // Scrolls the view the least so the cursor line is among `rows` rows from view top.
    void keepCursorVisible(int rows);

private:
    int slot(int line) const { return static_cast<int>((base_ + line) % nl_); }
    std::size_t slotOffset(int line) const {
        return static_cast<std::size_t>(slot(line)) * kPlanes * static_cast<std::size_t>(nc_);
    }
    std::uint8_t* charsAt(int line) { return &cells_[slotOffset(line)]; }
    std::uint8_t* attrsAt(int line) { return &cells_[slotOffset(line) + nc_]; }
    std::uint8_t* marksAt(int line) { return &cells_[slotOffset(line) + 2 * nc_]; }
    static constexpr std::size_t kPlanes = 3; // characters, attributes, marks
    std::size_t pointOffset(int line) const {
        return static_cast<std::size_t>(slot(line)) * static_cast<std::size_t>(nc_);
    }
    char32_t* pointsAt(int line) { return &points_[pointOffset(line)]; }
    // Before cells [from, to) of the cursor line are overwritten: halves of wide characters
    // cut by the edges become blanks.
    void splitWideAt(int from, int to);
    void wrapIfPending(bool autoWrap);
    // Stores one cell at the cursor (all planes) and moves on as a written character does.
    void storeCell(char32_t c, std::uint8_t byte);
    // Moves cells [from, w) of the cursor line by `by` (right if positive) in all planes.
    void shiftCells(int from, int by);
    int lastRow() const { return screenTop_ + kRows - 1; }
    bool fullScreenRegion() const { return regionTop_ == screenTop_ && regionBottom_ == lastRow(); }

    void blankLine(int line);
    void blankCells(int line, int from, int to); // [from, to)
    void copyLine(int to, int from);
    void ensureLine(int line); // lines up to `line` exist (blank when new)
    void dropOldest(int n);    // the ring gives up its n oldest lines
    void scrollScreenUp();     // the top screen line becomes history
    void scrollRegionUp();
    void scrollRegionDown();
    void moveToLine(int line);
    void clampColumnToLine();

    int nc_;
    int nl_;
    std::vector<std::uint8_t> cells_;
    std::vector<char32_t> points_;   // UTF-8 screens only, by ring slot like cells_
    std::vector<LineSize> lineSize_; // by ring slot, so it moves with its line
    std::size_t base_ = 0;           // ring slot of line 0
    std::uint64_t dropped_ = 0;

    int cursorLine_ = 0;
    int cursorCol_ = 0;
    int lastUsed_ = 0;
    int screenTop_ = 0;
    int regionTop_ = 0;
    int regionBottom_ = kRows - 1;
    int viewTop_ = 0;
    int savedRow_ = 0;
    int savedCol_ = 0;

    std::uint8_t attribute_;
    std::uint8_t defaultAttr_;
    std::uint8_t mark_ = 0;
    bool deferWrap_ = false;
    bool wrapPending_ = false;
    std::vector<int> tabStops_;
    Damage damage_;
    NewLineListener* newLineListener_ = nullptr;
};

} // namespace telvora::terminal
