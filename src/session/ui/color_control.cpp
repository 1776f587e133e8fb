/*
 * Shows a row of colour cells that split the widget's width evenly, and tracks the chosen cell and
 * the cell held under the mouse. Drawing and hit testing both go through cellRect, so what is
 * painted and what is clicked always agree. Arrow keys and a matching mouse release both go
 * through choose, which sends SelectionChanged only when the choice really moves. pressed_ is set
 * only between a left press and its release.
 */
#include "session/ui/color_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace telvora::session::ui {

ColorControl::ColorControl(QWidget* parent) : QWidget(parent) {
    // StrongFocus lets both Tab and a click give the row focus, which the arrow keys need.
    setFocusPolicy(Qt::StrongFocus);
    setObjectName("color");
}

std::vector<std::string> ColorControl::listItems() const {
    std::vector<std::string> out;
    for (const auto& c : colors_)
        out.push_back(c.name().toStdString());
    return out;
}

void ColorControl::setListItems(const std::vector<std::string>& items) {
    colors_.clear();
    for (const auto& s : items) {
        const QColor c(QString::fromStdString(s));
        // An unreadable name becomes gray, so there is still one cell per item.
        colors_.push_back(c.isValid() ? c : QColor(Qt::gray));
    }
    // A held cell may not exist in the new row, so it is dropped; a choice past the new end is
    // cleared, e.g. cell 4 chosen and then three items set.
    pressed_ = -1;
    if (selected_ >= static_cast<int>(colors_.size())) selected_ = -1;
    update();
}

void ColorControl::setSelection(int index) {
    // An out-of-range index clears the choice instead of clamping it, and no notification is sent.
    selected_ = index >= 0 && index < static_cast<int>(colors_.size()) ? index : -1;
    update();
}

QRect ColorControl::cellRect(int cell) const {
    const int n = static_cast<int>(colors_.size());
    if (cell < 0 || cell >= n) return {};
    // Integer division gives the leftover pixels to later cells without gaps: width 100 and 3
    // cells give 0..33, 33..66 and 66..100. The guard above also keeps n from being zero here.
    const int left = width() * cell / n, right = width() * (cell + 1) / n;
    return QRect(left, 0, right - left, height());
}

int ColorControl::cellAt(QPoint p) const {
    // This check also covers the case where there are no colours.
    if (!rect().contains(p)) return -1;
    for (int c = 0; c < static_cast<int>(colors_.size()); ++c)
        if (cellRect(c).contains(p)) return c;
    return -1;
}

void ColorControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int c = 0; c < static_cast<int>(colors_.size()); ++c) {
        // Each swatch is inset 2 px inside its cell, so the 2 px frame drawn below fits in the
        // margin.
        const QRect r = cellRect(c).adjusted(2, 2, -2, -2);
        p.fillRect(r, colors_[c]);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (c == selected_ || c == pressed_) {
            // The choice is framed twice, so it shows on every colour.
            QPen pen(c == pressed_ ? palette().color(QPalette::Highlight)
                                   : palette().color(QPalette::WindowText));
            pen.setWidth(2);
            p.setPen(pen);
            p.drawRect(cellRect(c).adjusted(1, 1, -1, -1));
        }
    }
    if (hasFocus() && selected_ >= 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus rectangle marks the chosen cell, not the pressed one, and is drawn only while
        // the widget has focus.
        focus.rect = cellRect(selected_).adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void ColorControl::choose(int cell) {
    // Choosing the cell that is already chosen still repaints, which clears the pressed frame, but
    // it sends nothing.
    if (cell == selected_) return update();
    selected_ = cell;
    update();
    tell(dialogs::Notify::SelectionChanged);
}

void ColorControl::keyPressEvent(QKeyEvent* e) {
    const int n = static_cast<int>(colors_.size());
    // With no colours, arrow keys fall through, and so does Tab.
    if (n == 0) return QWidget::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Right:
    // With no choice the row starts at cell 0; otherwise it wraps, e.g. with n=4, cell 3 goes to
    // cell 0.
    case Qt::Key_Down: return choose(selected_ < 0 ? 0 : (selected_ + 1) % n);
    case Qt::Key_Left:
    // With no choice, or from cell 0, the choice goes to the last cell n-1.
    case Qt::Key_Up: return choose(selected_ <= 0 ? n - 1 : selected_ - 1);
    default: QWidget::keyPressEvent(e);
    }
}

void ColorControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    // A press outside every cell leaves pressed_ at -1.
    pressed_ = cellAt(e->position().toPoint());
    update();
}

void ColorControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const int was = pressed_;
    pressed_ = -1;
    // Releasing over another cell or outside the row only clears the pressed frame.
    if (was >= 0 && cellAt(e->position().toPoint()) == was) return choose(was);
    update();
}

} // namespace telvora::session::ui
