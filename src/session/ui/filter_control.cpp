/*
 * Draws a filter grid as check boxes with labels, placed on a character grid measured from the
 * font, and passes key, mouse and focus events to FilterGrid. The grid works over a span of
 * entries_, which is sized for the capture filter; only the kind's own cell count is used, and
 * text() and setText() use that same span. Press events only repaint. Each release handler takes a
 * copy of text() first, and changed() sends Clicked only when the text differs afterwards, so a
 * press cancelled elsewhere sends nothing.
 */
#include "session/ui/filter_control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace telvora::session::ui {

namespace {
int CellsOf(FilterKind kind) {
    // Any kind other than Capture gets the display cell count.
    return kind == FilterKind::Capture ? kCaptureFilterCells : kDisplayFilterCells;
}
} // namespace

FilterControl::FilterControl(FilterKind kind, QWidget* parent)
    : QWidget(parent), grid_(kind, std::span<std::uint8_t>(entries_.data(), CellsOf(kind))) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(kind == FilterKind::Capture ? "capfilt" : "termfilt");
}

std::string FilterControl::text() const {
    // One character per entry, covering only this kind's cells.
    return FilterCellsText(std::span<const std::uint8_t>(
        entries_.data(), static_cast<std::size_t>(grid_.cellCount())));
}

void FilterControl::setText(std::string_view text) {
    // The widget is repainted only when ReadFilterCellsText returns true.
    if (ReadFilterCellsText(text, std::span<std::uint8_t>(entries_.data(), static_cast<std::size_t>(
                                                                               grid_.cellCount()))))
        update();
}

int FilterControl::columnWidth() const {
    // Grid columns are measured in average character widths, and lines in font height plus one
    // pixel.
    return fontMetrics().averageCharWidth();
}

int FilterControl::lineHeight() const {
    return fontMetrics().height() + 1;
}

// A cell is its box followed by its label, starting at its column and text line.
QRect FilterControl::cellRect(int cell) const {
    const CellPlace p = grid_.place(cell);
    const QRect box = boxRect(cell);
    const int labelWidth =
        fontMetrics().horizontalAdvance(QString::fromStdString(grid_.label(cell)));
    // Width is the box side, a 4 px gap, the label's advance and 2 px spare: a 12 px box with a 40
    // px label gives 58.
    return QRect(p.column * columnWidth(), p.line * lineHeight(), box.width() + 4 + labelWidth + 2,
                 lineHeight());
}

QRect FilterControl::boxRect(int cell) const {
    const CellPlace p = grid_.place(cell);
    const int side = fontMetrics().ascent();
    // The box is a square as tall as the font ascent, centred in its line: line height 17 and side
    // 13 give an offset of 2.
    return QRect(p.column * columnWidth(), p.line * lineHeight() + (lineHeight() - side) / 2, side,
                 side);
}

int FilterControl::cellAt(QPoint point) const {
    for (int c = 0; c < grid_.cellCount(); ++c)
        if (cellRect(c).contains(point)) return c;
    return -1;
}

QSize FilterControl::sizeHint() const {
    QRect all;
    for (int c = 0; c < grid_.cellCount(); ++c)
        all |= cellRect(c);
    // Adding the union's top-left corner makes the hint reach from the widget's origin. The
    // title's width is not measured.
    return all.size() + QSize(all.x(), all.y());
}

void FilterControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawText(QRect(0, 0, width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(grid_.title()));
    for (int c = 0; c < grid_.cellCount(); ++c) {
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = boxRect(c);
        // The style's own focus mark is removed from every box; focus is shown instead by the
        // rectangle around one label.
        box.state &= ~QStyle::State_HasFocus;
        box.state |= grid_.checked(c) ? QStyle::State_On : QStyle::State_Off;
        if (grid_.pressed(c)) box.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        const QRect cell = cellRect(c);
        // The label starts 4 px right of the box and runs to the cell's right edge.
        const QRect label(box.rect.right() + 4, cell.y(), cell.right() - box.rect.right() - 4,
                          cell.height());
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(grid_.label(c)));
        if (hasFocus() && grid_.focused() == c) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = label.adjusted(-1, 0, 0, 0);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

void FilterControl::changed(const std::string& before) {
    update();
    // Comparing before and after keeps a press without any effect from being reported as a click.
    if (text() != before) tell(dialogs::Notify::Clicked);
}

void FilterControl::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Space) return QWidget::keyPressEvent(e);
    // Auto-repeat presses do not restart the press; keys other than Space go to the base class so
    // Tab still works.
    if (!e->isAutoRepeat()) grid_.spaceDown();
    update();
}

void FilterControl::keyReleaseEvent(QKeyEvent* e) {
    // Only the real, non-repeated Space release toggles the cell.
    if (e->key() != Qt::Key_Space || e->isAutoRepeat()) return QWidget::keyReleaseEvent(e);
    const std::string before = text();
    grid_.spaceUp();
    changed(before);
}

void FilterControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    // A press off every cell passes -1 to the grid.
    grid_.mouseDown(cellAt(e->position().toPoint()));
    update();
}

// Released anywhere but on the pressed cell, nothing changes.
void FilterControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const std::string before = text();
    grid_.mouseUp(cellAt(e->position().toPoint()));
    changed(before);
}

void FilterControl::focusInEvent(QFocusEvent* e) {
    grid_.focusIn();
    QWidget::focusInEvent(e);
    update();
}

void FilterControl::focusOutEvent(QFocusEvent* e) {
    // The focus leaving for a menu or another window keeps the cell it had.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
        e->reason() == Qt::MouseFocusReason)
        grid_.focusOut();
    QWidget::focusOutEvent(e);
    update();
}

// Tab walks the cells first; past the last one the dialog's own order goes on.
bool FilterControl::focusNextPrevChild(bool next) {
    // The grid is asked to step backwards when next is false; a result of 0 keeps Tab inside the
    // cells and ends the event here. Any other result lets Qt move on to the next widget.
    if (hasFocus() && grid_.tab(!next) == 0) {
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace telvora::session::ui
