// Painting, scrolling and the mouse for the display window.
#include "terminal/ui/screen_view.h"

#include "terminal/colors.h"
#include "terminal/glyphs.h"
#include "terminal/remote_cursor.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace telvora::terminal::ui {

namespace {
QColor toColor(Rgb rgb) {
    // Forces the alpha byte to opaque, and passes the colour bits of rgb through unchanged.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

bool doubleSize(LineSize s) {
    // Every size other than Normal draws its cells twice as wide.
    return s != LineSize::Normal;
}

// The VT100 scan-line glyphs are missing from common monospace faces: the nearest
// block-element or box-drawing glyph stands in when the font lacks them.
char32_t drawable(char32_t g, const QFontMetrics& fm) {
    // The check runs against the current face, so a face that has the scan-line glyphs draws them
    // unchanged.
    switch (g) {
    case 0x23BA: return fm.inFontUcs4(g) ? g : 0x2594; // scan line 1: upper one eighth block
    case 0x23BB: return fm.inFontUcs4(g) ? g : 0x2500; // scan line 3
    case 0x23BC: return fm.inFontUcs4(g) ? g : 0x2500; // scan line 7
    case 0x23BD: return fm.inFontUcs4(g) ? g : 0x2581; // scan line 9: lower one eighth block
    default: return g;
    }
}
} // namespace

ScreenView::ScreenView(Terminal& terminal, QWidget* parent)
    : QAbstractScrollArea(parent), terminal_(terminal) {
    // Strong focus lets clicks give the view focus, and paintCaret draws the caret only while the
    // view has focus.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole exposed area itself before drawing, so Qt does not need to clear
    // it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTerminalFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    blinkTimer_.setInterval(kBlinkMs);
    connect(&blinkTimer_, &QTimer::timeout, this, &ScreenView::blink);
    // The timer runs all the time: each 530 ms timeout flips the phase, so one blink cycle lasts
    // 1060 ms.
    blinkTimer_.start();
}

// Half the blink period passed: repaint the rows that hold blinking cells, if any.
void ScreenView::blink() {
    // These rows are invalidated directly rather than through repaintChanged, so a blink never
    // widens the damage tracked for the tick.
    blinkOff_ = !blinkOff_;
    const Screen& s = screen();
    for (int row = 0; row < Screen::kRows; ++row) {
        const int line = s.viewTop() + row;
        // Rows below the last used line hold nothing that can blink.
        if (line > s.lastUsedLine()) break;
        const std::uint8_t* mk = s.marks(line);
        if (std::any_of(mk, mk + s.columns(), [](std::uint8_t m) { return m & MarkBlink; }))
            viewport()->update(0, row * lh_, viewport()->width(), lh_);
    }
}

void ScreenView::setTerminalFont(const QFont& font) {
    font_ = font;
    underlined_ = font;
    underlined_.setUnderline(true);
    QFontMetrics fm(font_);
    // Both sizes are kept at least 1 because every pixel-to-cell conversion divides by cw_ or lh_.
    cw_ = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    lh_ = std::max(1, fm.height());
    ascent_ = fm.ascent();
    raw_ = QRawFont::fromFont(font_);
    // Cleared first so that a face with no valid raw font leaves every entry 0, and drawAscii then
    // declines every run.
    asciiGlyphs_.fill(0);
    if (raw_.isValid()) {
        QString ascii;
        // Builds the 95 printable characters from ' ' to '~', matching asciiGlyphs_, where the
        // index is the character minus ' '.
        for (char c = ' '; c <= '~'; ++c)
            ascii += QLatin1Char(c);
        const QList<quint32> glyphs = raw_.glyphIndexesForString(ascii);
        for (qsizetype i = 0; i < glyphs.size() && i < qsizetype(asciiGlyphs_.size()); ++i)
            asciiGlyphs_[static_cast<std::size_t>(i)] = glyphs[i];
    }
    // New metrics change visibleRows and visibleColumns, so the scroll ranges and the whole view
    // are redone.
    fullRepaint_ = true;
    updateGeometry();
    updateScrollBars();
}

void ScreenView::setBlockCursor(bool on) {
    blockCursor_ = on;
    // Only sets a flag; the repaint happens at the next tick through repaintChanged.
    fullRepaint_ = true;
}

void ScreenView::setPaused(bool on) {
    paused_ = on;
    // Leaving pause scrolls the view back so that the cursor line is in view.
    if (!on) screen().keepCursorVisible(visibleRows());
    updateScrollBars();
    fullRepaint_ = true;
}

void ScreenView::noteReceived() {
    // A full repaint is forced only when a double-click highlight was actually shown.
    if (wordTo_ > wordFrom_) fullRepaint_ = true;
    wordFrom_ = wordTo_ = 0;
}

int ScreenView::visibleRows() const {
    // For example, a 400 px viewport with lh_ 16 gives 25 rows, clamped to Screen::kRows; a
    // viewport shorter than one line still counts as 1 row.
    return std::clamp(viewport()->height() / lh_, 1, Screen::kRows);
}

int ScreenView::visibleColumns() const {
    return std::clamp(viewport()->width() / cw_, 1, screen().columns());
}

QSize ScreenView::screenSizeHint() const {
    // The frame is counted on both sides, and 3 extra pixels are added as slack.
    int frame = 2 * frameWidth();
    return {screen().columns() * cw_ + verticalScrollBar()->sizeHint().width() + frame + 3,
            Screen::kRows * lh_ + frame};
}

// --- Scrolling -------------------------------------------------------------------------------

void ScreenView::updateScrollBars() {
    const Screen& s = screen();
    // adjusting_ makes scrollContentsBy ignore the scroll events that setRange and setValue emit
    // here; otherwise those events would move the view top again.
    adjusting_ = true;
    QScrollBar* v = verticalScrollBar();
    int rows = visibleRows();
    if (paused_) {
        // While paused, the scroll bar's value is the absolute view-top line. The maximum is the
        // last top that still fills a page, but never less than screenTop: with 100 as the last
        // used line and 24 rows the maximum is 77, but if screenTop is 90 it is 90.
        v->setRange(0, std::max(s.lastUsedLine() - rows + 1, s.screenTop()));
        v->setPageStep(rows);
        v->setValue(s.viewTop());
    } else if (rows < Screen::kRows) {
        // While live, the value is counted from screenTop and covers only the screen's rows: with
        // 20 visible rows the range is 0 to 4.
        v->setRange(0, Screen::kRows - rows);
        v->setPageStep(rows);
        v->setValue(s.viewTop() - s.screenTop());
    } else {
        // The whole screen fits in the view, so there is no vertical scrolling.
        v->setRange(0, 0);
    }
    QScrollBar* h = horizontalScrollBar();
    int cols = visibleColumns();
    h->setRange(0, std::max(0, s.columns() - cols));
    // The page step is a tenth of the hidden columns and at least 1: 132 columns with 80 visible
    // gives 5.
    h->setPageStep(std::max(1, (s.columns() - cols) / 10));
    adjusting_ = false;
}

void ScreenView::scrollContentsBy(int, int) {
    if (adjusting_) return;
    Screen& s = screen();
    int v = verticalScrollBar()->value();
    // This maps the value back the same way updateScrollBars set it: an absolute line while
    // paused, an offset from screenTop while live.
    int top = paused_ ? v : s.screenTop() + v;
    // The view top never goes past the last used line, and never below 0 on an empty ring.
    top = std::min(top, std::max(0, s.lastUsedLine()));
    s.setViewTop(top);
    fullRepaint_ = true;
    // The new position is repainted at once instead of waiting for the next tick.
    repaintChanged();
}

void ScreenView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (!paused_) screen().keepCursorVisible(visibleRows());
    updateScrollBars();
    fullRepaint_ = true;
}

// --- Repaint coalescing ----------------------------------------------------------------------

bool ScreenView::tick() {
    // While the mouse is held above or below the rows, each tick scrolls the selection by one
    // line, so auto-scroll runs at one line per tick. Movement inside the rows is left to
    // mouseMoveEvent.
    if (dragging_) {
        QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        if (pos.y() < 0 || pos.y() >= visibleRows() * lh_) extendSelection(pos);
    }
    if (!paused_) screen().keepCursorVisible(visibleRows());
    updateScrollBars();
    return repaintChanged();
}

QRect ScreenView::rowsRect(int firstRow, int lastRow) const {
    // One row more on both sides: double-height lines draw over their neighbour.
    int top = std::max(0, firstRow - 1) * lh_;
    // lastRow + 2 covers one more row and also makes the end exclusive: rows 3 to 5 give 2 * lh_
    // to 7 * lh_, which is rows 2 to 6.
    int bottom = (lastRow + 2) * lh_;
    return {0, top, viewport()->width(), bottom - top};
}

// The area showing lines [first, last]: only their cells [from, to) when those lines and
// their neighbours are single size (an echoed key repaints a cell, not rows), whole rows
// otherwise. Empty when none of the lines is in view.
QRect ScreenView::changedRect(int first, int last, int from, int to) const {
    const Screen& s = screen();
    const int rows = visibleRows();
    const int a = std::max(first, s.viewTop()) - s.viewTop();
    const int b = std::min(last, s.viewTop() + rows) - s.viewTop();
    if (a > b) return {};
    // A column end of INT_MAX stands for whole-line damage. A change as tall as the view is also
    // repainted as whole rows.
    bool cells = to != INT_MAX && last - first < rows;
    // The line above and the line below are checked too, because a double-size neighbour draws
    // over these cells.
    for (int l = first - 1; cells && l <= last + 1; ++l)
        if (l >= 0 && l <= s.lastUsedLine() && s.lineSize(l) != LineSize::Normal) cells = false;
    if (!cells) return rowsRect(a, b);
    // x is measured from the scrolled-off columns: cell 90 with a horizontal value of 80 lands at
    // 10 * cw_.
    const int x = (from - horizontalScrollBar()->value()) * cw_;
    return {x, a * lh_, (to - from) * cw_, (b - a + 1) * lh_};
}

bool ScreenView::repaintChanged() {
    Screen& s = screen();
    Damage& d = s.damage();
    // When the ring drops lines, the same view-top number shows different text, so that counts as
    // a move.
    bool moved = s.viewTop() != paintedViewTop_ || s.droppedLines() != paintedDropped_;
    QRegion area;
    if (fullRepaint_ || moved || d.all()) {
        area = viewport()->rect();
    } else {
        auto touch = [&](QRect r) { area += r; };
        if (!d.empty()) touch(changedRect(d.first(), d.last(), d.columnFrom(), d.columnTo()));
        // When the cursor moves, both its old cell and its new cell are repainted, so the caret is
        // erased in one place and drawn in the other.
        if (s.cursorLine() != paintedCursorLine_ || s.cursorColumn() != paintedCursorCol_) {
            touch(changedRect(paintedCursorLine_, paintedCursorLine_, paintedCursorCol_,
                              paintedCursorCol_ + 1));
            touch(changedRect(s.cursorLine(), s.cursorLine(), s.cursorColumn(),
                              s.cursorColumn() + 1));
        }
    }
    // The painted state is recorded even when nothing needs painting, so the next tick compares
    // against this one.
    d.clear();
    fullRepaint_ = false;
    paintedViewTop_ = s.viewTop();
    paintedDropped_ = s.droppedLines();
    paintedCursorLine_ = s.cursorLine();
    paintedCursorCol_ = s.cursorColumn();
    // False tells tick that nothing changed.
    if (area.isEmpty()) return false;
    viewport()->update(area);
    return true;
}

// --- Painting --------------------------------------------------------------------------------

void ScreenView::paintEvent(QPaintEvent* e) {
    ++paints_;
    QPainter p(viewport());
    const TerminalSettings& set = terminal_.settings();
    CellStyle blank = cellStyle(screen().defaultAttribute(), set.emulation, set.colors);
    // Reverse screen applies only under Vt102, and then the blank background takes the foreground
    // colour.
    const bool reversed = set.emulation == Emulation::Vt102 && terminal_.modes().reverseScreen;
    p.fillRect(e->rect(), toColor(reversed ? blank.foreground : blank.background));
    const Screen& s = screen();
    // One more row than fits is included, so a partly visible bottom row still gets painted.
    int rows = std::min(Screen::kRows, viewport()->height() / lh_ + 1);
    // The rows are widened by one on each side because double-height lines draw over their
    // neighbours.
    int firstRow = std::max(0, e->rect().top() / lh_ - 1);
    int lastRow = std::min(rows - 1, e->rect().bottom() / lh_ + 1);
    // A cell more on both sides, for glyphs of fallback fonts that reach into their neighbour.
    const int hOff = horizontalScrollBar()->value();
    const int fromCol = std::max(0, e->rect().left() / cw_ + hOff - 1);
    const int toCol = e->rect().right() / cw_ + hOff + 2;
    for (int row = firstRow; row <= lastRow; ++row) {
        int line = s.viewTop() + row;
        if (line > s.lastUsedLine()) break;
        // The top half of a double-height line is never drawn on its own: its bottom line paints
        // both halves at twice the height.
        if (s.lineSize(line) == LineSize::DoubleHeightTop) continue;
        // Neighbour rows are painted for the double-size lines that reach over them.
        const bool inArea = row * lh_ <= e->rect().bottom() && (row + 1) * lh_ > e->rect().top();
        // A neighbour row outside the area is painted only when it is double size, because only
        // then does it reach into the area.
        if (!inArea && s.lineSize(line) == LineSize::Normal) continue;
        paintLine(p, line, row, fromCol, toCol);
    }
    // The lower half of a double-height line just below the area draws over its last row.
    int below = s.viewTop() + lastRow + 1;
    if (below <= s.lastUsedLine() && s.lineSize(below) == LineSize::DoubleHeightBottom)
        paintLine(p, below, lastRow + 1, fromCol, toCol);
    paintCaret(p);
}

// Paints cells [fromCol, toCol) of a single-size line, the whole of a double-size one.
void ScreenView::paintLine(QPainter& p, int line, int row, int fromCol, int toCol) {
    const Screen& s = screen();
    const TerminalSettings& set = terminal_.settings();
    const bool vt102 = set.emulation == Emulation::Vt102;
    const LineSize size = s.lineSize(line);
    // Single-size lines stop at toCol. Double-size lines are drawn whole, because their scaled
    // cells do not line up with fromCol and toCol.
    const int n = doubleSize(size) ? s.lineWidth(line) : std::min(s.lineWidth(line), toCol);
    const std::uint8_t* ch = s.chars(line);
    const std::uint8_t* at = s.attrs(line);
    const std::uint8_t* mk = s.marks(line);
    // A UTF-8 screen's code points; its byte plane holds "?" for characters beyond the PC's.
    const char32_t* u = s.codePoints(line);
    // On a UTF-8 screen a byte counts as ASCII only when the code point matches it, so a "?" that
    // stands in for another character takes the glyph path below.
    auto ascii = [&](int c) { return ch[c] >= 32 && ch[c] < 127 && (!u || u[c] == ch[c]); };
    // Blinking text of the Ansi emulations is hidden in the blink's off phase.
    const bool ansi = set.emulation == Emulation::Ansi || set.emulation == Emulation::AnsiBbs;
    auto hidden = [&](int c) {
        // Hiding applies only when iceColors is off.
        return ansi && blinkOff_ && !set.colors.iceColors && (mk[c] & MarkBlink) != 0;
    };
    const int hOff = horizontalScrollBar()->value();

    // Selected and highlighted columns of this line.
    auto columnsOf = [&](long from, long to, int& a, int& b) {
        long first = static_cast<long>(line) * s.columns();
        a = static_cast<int>(std::clamp(from - first, 0L, static_cast<long>(s.columns())));
        b = static_cast<int>(std::clamp(to - first, 0L, static_cast<long>(s.columns())));
    };
    CellSpan sel = selection();
    int selA = 0, selB = 0, wordA = 0, wordB = 0;
    columnsOf(sel.from, sel.to, selA, selB);
    columnsOf(relative(wordFrom_), relative(wordTo_), wordA, wordB);
    auto inverted = [&](int col) {
        return (col >= selA && col < selB) || (col >= wordA && col < wordB);
    };

    p.save();
    int y = row * lh_;
    // The bottom half is shifted up one row and scaled twice as tall, so its lower half lands on
    // this row and its upper half covers the skipped top line.
    if (size == LineSize::DoubleHeightBottom) y -= lh_;
    // The horizontal scroll is applied once here, so cells are then drawn at col * cw_.
    p.translate(-hOff * cw_, y);
    if (doubleSize(size)) p.scale(2.0, size == LineSize::DoubleHeightBottom ? 2.0 : 1.0);
    int col = doubleSize(size) ? 0 : fromCol;
    // If the first column falls on the tail of a wide character, drawing starts at its head
    // instead.
    if (u && col > 0 && col < n && u[col] == kWideTail) --col; // the whole wide character
    while (col < n) {
        int end = col + 1;
        // A run of cells with the same attribute, mark and inversion shares one fill and one
        // style.
        while (end < n && at[end] == at[col] && mk[end] == mk[col] &&
               inverted(end) == inverted(col))
            ++end;
        CellStyle st = cellStyle(at[col], set.emulation, set.colors, mk[col]);
        QColor fg = toColor(st.foreground);
        QColor bg = toColor(st.background);
        // Inversion is an exclusive-or: under reverse screen, selected cells show normal colours.
        if (inverted(col) != (vt102 && terminal_.modes().reverseScreen)) std::swap(fg, bg);
        p.fillRect(col * cw_, 0, (end - col) * cw_, lh_, bg);
        // The background is filled before this check, so hidden blinking text leaves only its
        // background.
        if (hidden(col)) {
            col = end;
            continue;
        }
        p.setPen(fg);
        // ASCII runs in one call; other glyphs one per cell so that fallback fonts with
        // other widths stay on the grid.
        int i = col;
        while (i < end) {
            int j = i;
            while (j < end && ascii(j))
                ++j;
            if (j > i) {
                // Underlined runs and runs that drawAscii declines go through laid-out text
                // instead.
                if (st.underline || !drawAscii(p, ch, i, j)) {
                    p.setFont(st.underline ? underlined_ : font_);
                    p.drawText(QPointF(i * cw_, ascent_),
                               QString::fromLatin1(reinterpret_cast<const char*>(ch + i), j - i));
                }
                i = j;
                continue;
            }
            // A wide character's glyph covers its right half too.
            const char32_t shown = !u                  ? screenGlyph(ch[i], vt102)
                                   : u[i] == kWideTail ? U' '
                                                       : codePointGlyph(u[i]);
            // A new QFontMetrics is built for each non-ASCII cell.
            char32_t g = drawable(shown, QFontMetrics(font_));
            p.setFont(st.underline ? underlined_ : font_);
            // A space or a no-break space draws no glyph, since its background is already filled.
            if (g != U' ' && g != 0xA0)
                p.drawText(QPointF(i * cw_, ascent_), QString::fromUcs4(&g, 1));
            ++i;
        }
        col = end;
    }
    p.restore();
}

// Cells [from, to) of printable ASCII as one glyph run on the grid; false when the text has
// to be laid out: the face lacks a glyph, or the run is underlined (a glyph run places its
// underline from the painter's origin, not under the run).
bool ScreenView::drawAscii(QPainter& p, const std::uint8_t* ch, int from, int to) {
    if (!raw_.isValid()) return false;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(to - from);
    positions.reserve(to - from);
    for (int k = from; k < to; ++k) {
        // The index is valid because paintLine passes only bytes from 32 to 126.
        const quint32 g = asciiGlyphs_[static_cast<std::size_t>(ch[k] - ' ')];
        // A glyph index of 0 means the face lacks that glyph, and the whole run then goes back to
        // drawText.
        if (g == 0) return false;
        glyphs.push_back(g);
        // Each glyph is placed at its own cell's x, so the face's advances cannot push it off the
        // grid.
        positions.push_back(QPointF(k * cw_, ascent_));
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(0, 0), run);
    return true;
}

void ScreenView::paintCaret(QPainter& p) {
    const Screen& s = screen();
    if (paused_ || !hasFocus()) return;
    int row = s.cursorLine() - s.viewTop();
    if (row < 0 || row >= visibleRows()) return;
    // On a double-size line the caret column is doubled: column 10 becomes cell 20, and a block
    // caret is two cells wide.
    int scale = doubleSize(s.lineSize(s.cursorLine())) ? 2 : 1;
    int x = (s.cursorColumn() * scale - horizontalScrollBar()->value()) * cw_;
    // The caret is xor-ed with white, which inverts the pixels under it; the cells under it were
    // just repainted, so it is drawn exactly once.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(x, row * lh_, blockCursor_ ? cw_ * scale : 1, lh_, Qt::white);
}

// --- Selection -------------------------------------------------------------------------------

long long ScreenView::absolute(long cell) const {
    // Adds the dropped lines times the column count: with 80 columns and 5 dropped lines, cell 160
    // becomes 560.
    return cell + static_cast<long long>(screen().droppedLines()) * screen().columns();
}

long ScreenView::relative(long long abs) const {
    long long r = abs - static_cast<long long>(screen().droppedLines()) * screen().columns();
    // Clamped at 0, so a selection whose start has left the ring begins at cell 0.
    return static_cast<long>(std::max(0LL, r));
}

CellSpan ScreenView::selection() const {
    long a = relative(anchor_);
    long b = relative(current_);
    // The span is ordered, whichever way the mouse was dragged.
    return {std::min(a, b), std::max(a, b)};
}

void ScreenView::clearSelection() {
    // A full repaint is needed only when a selection was actually shown.
    if (anchor_ != current_) fullRepaint_ = true;
    anchor_ = current_ = 0;
    dragging_ = false;
}

std::string ScreenView::selectionBytes() const {
    return copyText(screen(), selection());
}

ScreenView::Cell ScreenView::cellAt(QPoint pos) const {
    const Screen& s = screen();
    // The row is clamped into the screen's rows. The column may equal columns(), one past the end,
    // so a selection can reach the end of a line.
    int row = std::clamp(pos.y() / lh_, 0, Screen::kRows - 1);
    int line = s.viewTop() + row;
    int col = std::max(0, pos.x()) / cw_ + horizontalScrollBar()->value();
    // On a double-size line each cell is two cell widths wide, so the column is halved.
    if (line <= s.lastUsedLine() && doubleSize(s.lineSize(line))) col /= 2;
    return {line, std::clamp(col, 0, s.columns())};
}

long ScreenView::cellNumber(Cell c) const {
    const Screen& s = screen();
    long cell = static_cast<long>(c.line) * s.columns() + c.col;
    // Clamped to the end of the last used line, so dragging over unused lines stops there.
    return std::min(cell, static_cast<long>(s.lastUsedLine() + 1) * s.columns());
}

void ScreenView::extendSelection(QPoint pos) {
    Screen& s = screen();
    if (pos.y() < 0) {
        if (s.viewTop() > (paused_ ? 0 : s.screenTop())) s.setViewTop(s.viewTop() - 1);
        current_ = absolute(static_cast<long>(s.viewTop()) * s.columns());
    } else if (pos.y() >= visibleRows() * lh_) {
        int last = s.viewTop() + visibleRows() - 1;
        if (last < s.lastUsedLine()) s.setViewTop(s.viewTop() + 1);
        int line = std::min(s.viewTop() + visibleRows() - 1, s.lastUsedLine());
        // Below the view, the end goes to the start of the line after the last visible one, so
        // that whole line is selected.
        current_ = absolute(static_cast<long>(line + 1) * s.columns());
    } else {
        current_ = absolute(cellNumber(cellAt(pos)));
    }
    fullRepaint_ = true;
    // Scroll bars and repaint are updated at once, not at the next tick.
    updateScrollBars();
    repaintChanged();
}

void ScreenView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // A single right click only signals, and only when there is a selection or a drag is in
        // progress.
        if (hasSelection() || dragging_) emit rightButtonWithSelection();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    clearSelection();
    // A press below the rows only clears the selection and starts no drag.
    if (e->position().toPoint().y() >= visibleRows() * lh_) return;
    // Anchor and current start equal, so the selection stays empty until the mouse moves.
    anchor_ = current_ = absolute(cellNumber(cellAt(e->position().toPoint())));
    dragging_ = true;
}

void ScreenView::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) extendSelection(e->position().toPoint());
}

void ScreenView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = false;
    // The release clears the double-click highlight, the same way a receive pass does.
    noteReceived(); // the double-click highlight goes at the next release
    fullRepaint_ = true;
}

void ScreenView::mouseDoubleClickEvent(QMouseEvent* e) {
    // While playback is on, double clicks do nothing.
    if (playback_) return;
    Cell c = cellAt(e->position().toPoint());
    if (e->button() == Qt::RightButton) {
        sendCursorKeysTo(c);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    clearSelection();
    bool one = terminal_.settings().oneCharDoubleClick;
    // With oneCharDoubleClick set, only the clicked character is taken; an empty span sends
    // nothing.
    CellSpan w = wordSpan(screen(), c.line, c.col, one);
    if (w.empty()) return;
    wordFrom_ = absolute(w.from);
    wordTo_ = absolute(w.to);
    // The word is sent followed by a carriage return.
    std::string word = wordAt(screen(), c.line, c.col, one) + "\r";
    emit sendRequested(QByteArray(word.data(), static_cast<qsizetype>(word.size())));
    fullRepaint_ = true;
    repaintChanged();
}

// Moves the host's cursor to the clicked cell, one cursor key per line and column.
void ScreenView::sendCursorKeysTo(Cell c) {
    std::string keys = remoteCursorKeys(screen(), terminal_.settings().emulation, c.line, c.col);
    if (!keys.empty())
        emit sendRequested(QByteArray(keys.data(), static_cast<qsizetype>(keys.size())));
}

// --- Keys: only the clipboard shortcuts; the session keyboard sends the rest
// --------------------------------------

void ScreenView::keyPressEvent(QKeyEvent* e) {
    // Only Control, Shift and Alt are compared, so other modifiers such as the keypad flag do not
    // stop a shortcut from matching.
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if ((e->key() == Qt::Key_Insert && mods == Qt::ControlModifier) ||
        (e->key() == Qt::Key_C && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        emit copyRequested();
        return;
    }
    if ((e->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) ||
        (e->key() == Qt::Key_V && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        emit pasteRequested();
        return;
    }
    // Every other key reaches the line through the session keyboard (the key map and
    // its checks), which filters this view's keys; nothing here turns keys into bytes.
    QAbstractScrollArea::keyPressEvent(e);
}

void ScreenView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // A change of focus repaints the view to show or hide the caret, which paintCaret draws only
    // while the view has focus.
    fullRepaint_ = true;
    repaintChanged();
}

void ScreenView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    fullRepaint_ = true;
    repaintChanged();
}

} // namespace telvora::terminal::ui
