/*
 * Draws a dialog design as a frame widget holding real Qt controls that ignore the mouse, with an
 * overlay on top for the selection handles and the drag outline, and turns mouse and key input
 * into edited copies of the design. Every edit builds a changed copy of design_ and hands it to
 * change(), which swaps it in, rebuilds all child widgets and emits edited() with the previous
 * design. Positions are kept in dialog units and turned into pixels through unitX_ and unitY_. The
 * selection is an item index, kSelectFrame or kSelectNone, and the overlay reads it and the drag
 * state directly as a friend.
 */
#include "design_view.h"
#include "dialogs/ui/built_dialog.h"

#include "texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace telvora::dlgedit {

using dialogs::DesignItem;
using dialogs::DialogDesign;
using dialogs::ItemKind;
using K = ItemKind;

namespace {

constexpr int kBorder = 3;     // the frame's border, pixels
constexpr int kHandle = 6;     // a selection handle's side, pixels
constexpr int kListLines = 20; // blank lines a list-like item shows

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The control an item shows while it is edited; the mouse goes to the view, not to it.
QWidget* makeItemWidget(const DesignItem& it, QWidget* parent) {
    QWidget* w = nullptr;
    switch (it.kind) {
    case K::Text:
    case K::VariableText:
    case K::DirPath: {
        auto* l = new QLabel(qs(it.text), parent);
        // Only plain Text items honour the alignment sub-kind; VariableText and DirPath always
        // align left.
        l->setAlignment(it.kind == K::Text && it.sub == dialogs::AlignCenter  ? Qt::AlignHCenter
                        : it.kind == K::Text && it.sub == dialogs::AlignRight ? Qt::AlignRight
                                                                              : Qt::AlignLeft);
        w = l;
        break;
    }
    case K::CheckBox: w = new QCheckBox(qs(it.text), parent); break;
    case K::PushButton: {
        auto* b = new QPushButton(qs(it.text), parent);
        // Both default sub-kinds show as the dialog's default button.
        b->setDefault(it.sub == dialogs::PushDefault || it.sub == dialogs::PushDefaultCancel);
        w = b;
        break;
    }
    case K::RadioButton: w = new QRadioButton(qs(it.text), parent); break;
    case K::Edit: w = new QLineEdit(parent); break;
    case K::GroupBox: w = new QGroupBox(qs(it.text), parent); break;
    case K::ListBox:
    case K::FileListBox:
    case K::DirListBox:
    case K::ComboBox:
    case K::FileEdit:
    case K::FileText: {
        // Every list-like kind, combo boxes and file edits included, shows as a list of kListLines
        // blank rows, so it reads as a box filling the item's size.
        auto* l = new QListWidget(parent);
        for (int i = 0; i < kListLines; ++i)
            l->addItem(QString());
        w = l;
        break;
    }
    }
    // Clicks fall through to DesignView, which does its own hit testing, and with no focus policy
    // the keys stay with the view.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
    return w;
}

// The frame: a border, and a title bar with the caption when the caption flag is on.
class FrameBox : public QWidget {
public:
    // title is the title bar's height in pixels; 0 means no bar is drawn.
    FrameBox(QString caption, int title, QWidget* parent)
        : QWidget(parent), caption_(std::move(caption)), title_(title) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QPen(palette().color(QPalette::Dark), kBorder));
        // The pen is kBorder pixels wide and centred on the line, so drawing one pixel inside the
        // last pixel keeps the whole border within the widget: with kBorder 3 the pen reaches one
        // pixel to either side of the line.
        p.drawRect(r.adjusted(1, 1, -1, -1));
        if (title_ > 0) {
            // The bar fills the width inside the border and is title_ pixels high, directly under
            // the top border.
            const QRect bar(kBorder, kBorder, width() - 2 * kBorder, title_);
            p.fillRect(bar, palette().color(QPalette::Highlight));
            p.setPen(palette().color(QPalette::HighlightedText));
            // The caption starts title_ + 4 pixels in, leaving room for the square box of the
            // bar's height drawn below and a small gap after it.
            p.drawText(bar.adjusted(title_ + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       caption_);
            // The system menu box (it has no entries).
            p.fillRect(QRect(bar.left() + 2, bar.top() + 2, title_ - 4, title_ - 4),
                       palette().color(QPalette::Button));
        }
    }

private:
    QString caption_;
    int title_;
};

} // namespace

// Handles of the selection and the dotted outline of a drag, over everything else.
class SelectionOverlay : public QWidget {
public:
    explicit SelectionOverlay(DesignView* view) : QWidget(view), view_(view) {
        // A child of the view laid over the whole of it; clicks pass through to the view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Handles show for the frame as well as for an item.
        if (view_->selected_ != kSelectNone) {
            for (const QRect& h : view_->handles(view_->selectedRect()))
                p.fillRect(h, Qt::black);
        }
        if (view_->dragging_) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            // The outline is shrunk by one pixel because a one-pixel pen draws a rectangle one
            // pixel larger than the QRect.
            p.drawRect(view_->outline_.adjusted(0, 0, -1, -1));
        }
    }

private:
    DesignView* view_;
};

DesignView::DesignView(QWidget* parent) : QWidget(parent) {
    // The builder's own units, so the design shows what the built dialog will.
    const dialogs::DialogUnits units = dialogs::dialogUnits(QApplication::font());
    // These replace the header defaults, so every conversion uses the font's real units.
    unitX_ = units.x;
    unitY_ = units.y;
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(400, 300);
    setAutoFillBackground(true);
    // Created before rebuild(), which sizes the overlay and raises it above the new frame.
    overlay_ = new SelectionOverlay(this);
    rebuild();
}

int DesignView::toPixelsX(int units) const {
    // Adding 0.5 and flooring rounds halves up: 3 units at 1.5 pixels a unit is 4.5, which becomes
    // 5.
    return int(std::floor(units * unitX_ + 0.5));
}
int DesignView::toPixelsY(int units) const {
    return int(std::floor(units * unitY_ + 0.5));
}
int DesignView::toUnitsX(int pixels) const {
    // The inverse conversion rounds the same way: 5 pixels at 1.5 is 3.33, which becomes 3 units.
    return int(std::floor(pixels / unitX_ + 0.5));
}
int DesignView::toUnitsY(int pixels) const {
    return int(std::floor(pixels / unitY_ + 0.5));
}

int DesignView::titleHeight() const {
    // The bar is the font height plus 6 pixels when the caption flag is set, else 0, so frame and
    // client geometry both depend on the flag.
    return design_.frame.has(dialogs::FrameCaption) ? fontMetrics().height() + 6 : 0;
}

QRect DesignView::frameRect() const {
    const auto& f = design_.frame;
    // The frame's position is in dialog units from the view's origin; its size is the client size
    // plus the border on both sides and the title bar.
    return QRect(toPixelsX(f.x), toPixelsY(f.y), toPixelsX(f.cx) + 2 * kBorder,
                 toPixelsY(f.cy) + 2 * kBorder + titleHeight());
}

QRect DesignView::clientRect() const {
    const QRect f = frameRect();
    // The client area starts inside the border and below the title bar and has exactly the frame's
    // unit size.
    return QRect(f.left() + kBorder, f.top() + kBorder + titleHeight(), toPixelsX(design_.frame.cx),
                 toPixelsY(design_.frame.cy));
}

// As the builder places controls: both edges rounded, so the test dialog matches.
QRect DesignView::itemPixels(const DesignItem& it) const {
    const int left = toPixelsX(it.x), top = toPixelsY(it.y);
    // Converting both edges and subtracting keeps neighbouring items abutting: at 1.5 pixels a
    // unit, an item at x 1 and cx 1 runs from pixel 2 to pixel 3, one pixel wide, where converting
    // cx alone would give 2.
    return QRect(left, top, toPixelsX(it.x + it.cx) - left, toPixelsY(it.y + it.cy) - top);
}

QRect DesignView::itemRect(int index) const {
    // at() throws for an index out of range, so callers pass only valid indexes.
    const DesignItem& it = design_.items.at(std::size_t(index));
    const QPoint o = clientRect().topLeft();
    return itemPixels(it).translated(o);
}

QRect DesignView::selectedRect() const {
    if (selected_ == kSelectFrame) return frameRect();
    if (selected_ >= 0) return itemRect(selected_);
    return {};
}

QWidget* DesignView::itemWidget(int index) const {
    // Returns null for an index out of range instead of throwing.
    return index >= 0 && std::size_t(index) < items_.size() ? items_[std::size_t(index)] : nullptr;
}

dialogs::DesignFrame DesignView::newFrame() const {
    dialogs::DesignFrame f;
    // For a 400 by 300 view at 1.5 pixels a unit, x becomes toUnitsX(100), which is 67.
    f.x = toUnitsX(width() / 4);
    f.y = toUnitsY(height() / 8);
    f.cx = toUnitsX(width() / 2);
    f.cy = toUnitsY(height() / 2);
    return f;
}

void DesignView::setDesign(const DialogDesign& design) {
    design_ = design;
    // A selection that is still a valid index or the frame survives; only an item index past the
    // new list is dropped.
    if (selected_ >= int(design_.items.size())) selected_ = kSelectNone;
    rebuild();
    // No edited() signal, so the new design adds no undo entry.
    emit selectionChanged();
}

void DesignView::select(int which) {
    // Values out of range fall back to kSelectNone; only the overlay repaints, the widgets are not
    // rebuilt.
    if (which >= int(design_.items.size()) || which < kSelectNone) which = kSelectNone;
    selected_ = which;
    overlay_->update();
    emit selectionChanged();
}

void DesignView::change(const DialogDesign& next) {
    // An unchanged design costs no rebuild and emits nothing, so moves clamped to no effect leave
    // no empty undo step.
    if (next == design_) return;
    const DialogDesign before = design_;
    design_ = next;
    rebuild();
    emit edited(before);
    emit selectionChanged();
}

void DesignView::rebuild() {
    // Deleting frame_ also deletes client_ and every item widget as its Qt children, which leaves
    // items_ dangling, so it is cleared; on the first call frame_ is null.
    delete frame_;
    items_.clear();
    frame_ = new FrameBox(qs(design_.frame.caption), titleHeight(), this);
    frame_->setGeometry(frameRect());
    client_ = new QWidget(frame_);
    client_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The client widget is a child of the frame, so its geometry is made relative to the frame's
    // top left.
    client_->setGeometry(clientRect().translated(-frameRect().topLeft()));
    for (const DesignItem& it : design_.items) {
        QWidget* w = makeItemWidget(it, client_);
        w->setGeometry(itemPixels(it));
        if (it.kind == K::GroupBox) w->lower(); // drawn on the frame, under the other items
        items_.push_back(w);
    }
    frame_->show();
    overlay_->setGeometry(rect());
    // The new frame was created after the overlay and would stack above it, so the overlay is
    // raised again on every rebuild.
    overlay_->raise();
    overlay_->update();
}

void DesignView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The overlay must keep covering the whole view to draw handles anywhere in it.
    overlay_->setGeometry(rect());
}

void DesignView::startPlacing(ItemKind kind) {
    // Placing clears the selection, and focus lets Escape reach keyPressEvent to cancel it.
    select(kSelectNone);
    placing_ = kind;
    setCursor(Qt::CrossCursor);
    setFocus();
}

std::vector<QRect> DesignView::handles(const QRect& r) const {
    // One handle centred on each edge's midpoint, in the order Left, Right, Top, Bottom that
    // handleAt() maps to edges.
    const int h = kHandle / 2;
    const QPoint c = r.center();
    return {QRect(r.left() - h, c.y() - h, kHandle, kHandle),
            QRect(r.right() + 1 - h, c.y() - h, kHandle, kHandle),
            QRect(c.x() - h, r.top() - h, kHandle, kHandle),
            QRect(c.x() - h, r.bottom() + 1 - h, kHandle, kHandle)};
}

DesignView::Edge DesignView::handleAt(QPoint p) const {
    if (selected_ == kSelectNone) return Edge::None;
    const auto hs = handles(selectedRect());
    const Edge edges[] = {Edge::Left, Edge::Right, Edge::Top, Edge::Bottom};
    for (std::size_t i = 0; i < hs.size(); ++i)
        if (hs[i].adjusted(-1, -1, 1, 1).contains(p)) return edges[i];
    return Edge::None;
}

// The item under p (group boxes only where no other item is), else the frame, else none.
int DesignView::hit(QPoint p) const {
    // The first pass tests every item except group boxes and the second only group boxes; each
    // pass goes from the last item back, so an item later in the list wins where items overlap.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = int(design_.items.size()) - 1; i >= 0; --i) {
            const bool group = design_.items[std::size_t(i)].kind == K::GroupBox;
            if (group == (pass == 1) && itemRect(i).contains(p)) return i;
        }
    return frameRect().contains(p) ? kSelectFrame : kSelectNone;
}

bool DesignView::roomFor(ItemKind kind) {
    // Both limits are checked before an item is added; the refusal text goes out through refused()
    // and nothing changes.
    if (design_.items.size() >= dialogs::kMaxItems) {
        emit refused(text::kTooManyItems);
        return false;
    }
    if (kind == K::GroupBox && design_.groupBoxes() >= dialogs::kMaxGroupBoxes) {
        emit refused(text::kTooManyGroups);
        return false;
    }
    return true;
}

// Items stay inside the frame: no negative coordinates, and no part beyond its right or
// bottom edge unless the item is larger than the frame.
void DesignView::clampIntoFrame(DesignItem& it) const {
    // With a frame cx of 100 and an item cx of 30, an x of 90 becomes 70; an item 120 wide has an
    // upper bound of max(0, -20), so its x becomes 0.
    it.x = std::clamp(it.x, 0, std::max(0, design_.frame.cx - it.cx));
    it.y = std::clamp(it.y, 0, std::max(0, design_.frame.cy - it.cy));
}

void DesignView::place(QPoint p) {
    // Called only while placing_ is set; placing ends with this click even when it falls outside
    // the client area or the item is refused.
    const ItemKind kind = *placing_;
    placing_.reset();
    unsetCursor();
    if (!clientRect().contains(p) || !roomFor(kind)) return;
    // The click's offset in the client area, in dialog units, becomes the new item's top left.
    const QPoint at = p - clientRect().topLeft();
    DesignItem it = dialogs::newItem(kind, toUnitsX(at.x()), toUnitsY(at.y()));
    clampIntoFrame(it);
    DialogDesign next = design_;
    next.items.push_back(it);
    // Set before change() so the selectionChanged() it emits already reports the new item.
    selected_ = int(next.items.size()) - 1;
    change(next);
}

void DesignView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus();
    const QPoint p = e->position().toPoint();
    // A click while placing only places; it selects nothing and starts no drag.
    if (placing_) return place(p);
    // A handle is tested before items, so a handle lying over another item sizes the selection
    // instead of selecting that item.
    edge_ = handleAt(p);
    if (edge_ == Edge::None) select(hit(p));
    // A press on empty space clears the selection and starts no drag.
    if (selected_ == kSelectNone) return;
    pressed_ = true;
    dragging_ = false;
    pressAt_ = p;
    startRect_ = outline_ = selectedRect();
}

void DesignView::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const QPoint d = e->position().toPoint() - pressAt_;
    // Movement must exceed half the system drag distance before a drag starts; with a distance of
    // 10, moves of under 6 pixels in Manhattan length leave it a click.
    if (!dragging_ && d.manhattanLength() < QApplication::startDragDistance() / 2 + 1) return;
    dragging_ = true;
    QRect r = startRect_;
    switch (edge_) {
    case Edge::None: r.translate(d); break;
    // Each edge stops at the opposite one, so the outline never turns inside out.
    case Edge::Left: r.setLeft(std::min(r.left() + d.x(), r.right())); break;
    case Edge::Right: r.setRight(std::max(r.right() + d.x(), r.left())); break;
    case Edge::Top: r.setTop(std::min(r.top() + d.y(), r.bottom())); break;
    case Edge::Bottom: r.setBottom(std::max(r.bottom() + d.y(), r.top())); break;
    }
    outline_ = r;
    overlay_->update();
}

void DesignView::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_ || e->button() != Qt::LeftButton) return;
    pressed_ = false;
    // Only a real drag changes the design, and Ctrl held at release makes it a copy.
    if (dragging_) finishDrag(e->position().toPoint(), e->modifiers() & Qt::ControlModifier);
    dragging_ = false;
    overlay_->update();
}

void DesignView::finishDrag(QPoint p, bool copy) {
    // The design change uses the whole pointer travel from press to release, converted to units,
    // not the outline's pixel rectangle.
    const int du = toUnitsX(p.x() - pressAt_.x());
    const int dv = toUnitsY(p.y() - pressAt_.y());
    if (edge_ != Edge::None)
        return moveEdge(edge_, edge_ == Edge::Left || edge_ == Edge::Right ? du : dv);
    // The frame cannot be copied; a Ctrl drag of the frame just moves it.
    if (copy && selected_ >= 0) {
        const ItemKind kind = design_.items[std::size_t(selected_)].kind;
        if (!roomFor(kind)) return;
        DialogDesign next = design_;
        DesignItem it = next.items[std::size_t(selected_)];
        it.attributes.id.reset(); // one id names one control
        it.x += du;
        it.y += dv;
        clampIntoFrame(it);
        next.items.push_back(it);
        selected_ = int(next.items.size()) - 1;
        change(next);
        return;
    }
    moveSelected(du, dv);
}

void DesignView::moveSelected(int du, int dv) {
    DialogDesign next = design_;
    if (selected_ == kSelectFrame) {
        // The frame is clamped to the coordinate range, not to the visible view.
        next.frame.x = std::clamp(next.frame.x + du, 0, dialogs::kMaxCoordinate);
        next.frame.y = std::clamp(next.frame.y + dv, 0, dialogs::kMaxCoordinate);
    } else if (selected_ >= 0) {
        DesignItem& it = next.items[std::size_t(selected_)];
        it.x += du;
        it.y += dv;
        clampIntoFrame(it);
    }
    change(next);
}

void DesignView::sizeSelected(int du, int dv) {
    // Shift with an arrow sizes from the right or bottom edge; each call is its own change() and
    // its own undo step.
    if (du != 0) moveEdge(Edge::Right, du);
    if (dv != 0) moveEdge(Edge::Bottom, dv);
}

// One edge moves; the opposite edge stays. Items keep inside the frame and everything
// keeps a size of at least one unit.
void DesignView::moveEdge(Edge edge, int by) {
    DialogDesign next = design_;
    int *x, *y, *cx, *cy, maxRight, maxBottom;
    if (selected_ == kSelectFrame) {
        auto& f = next.frame;
        x = &f.x, y = &f.y, cx = &f.cx, cy = &f.cy;
        maxRight = maxBottom = dialogs::kMaxCoordinate;
    } else if (selected_ >= 0) {
        auto& it = next.items[std::size_t(selected_)];
        x = &it.x, y = &it.y, cx = &it.cx, cy = &it.cy;
        // The item may grow only to the frame's edge, or to its current far edge if it already
        // reaches past it, so an oversized item is never forced to shrink.
        maxRight = std::max(design_.frame.cx, it.x + it.cx);
        maxBottom = std::max(design_.frame.cy, it.y + it.cy);
    } else {
        return;
    }
    const auto lowEdge = [](int& pos, int& size, int by) {
        const int far = pos + size;
        // The far edge stays fixed: with pos 10, size 5 and by 8, pos is clamped to 14 and size
        // becomes 1; with by -20, pos becomes 0 and size 15.
        pos = std::clamp(pos + by, 0, far - 1);
        size = far - pos;
    };
    switch (edge) {
    case Edge::Left: lowEdge(*x, *cx, by); break;
    case Edge::Top: lowEdge(*y, *cy, by); break;
    // With a frame cx of 100, an item at x 80 with cx 10 and by 30, the width is clamped from 40
    // to 20.
    case Edge::Right: *cx = std::clamp(*cx + by, 1, std::max(1, maxRight - *x)); break;
    case Edge::Bottom: *cy = std::clamp(*cy + by, 1, std::max(1, maxBottom - *y)); break;
    case Edge::None: break;
    }
    change(next);
}

void DesignView::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click while placing is treated as the placing press.
    if (placing_) return mousePressEvent(e);
    // The double click ends any press begun by its first click, so no drag follows.
    pressed_ = dragging_ = false;
    const int which = hit(e->position().toPoint());
    // A double click on empty space requests no options.
    if (which == kSelectNone) return;
    select(which);
    emit optionsRequested(which);
}

void DesignView::keyPressEvent(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    int du = 0, dv = 0;
    switch (e->key()) {
    case Qt::Key_Left: du = -1; break;
    case Qt::Key_Right: du = 1; break;
    case Qt::Key_Up: dv = -1; break;
    case Qt::Key_Down: dv = 1; break;
    case Qt::Key_Delete:
        if (selected_ >= 0) {
            DialogDesign next = design_;
            // Delete removes only an item; the frame cannot be deleted.
            next.items.erase(next.items.begin() + selected_);
            selected_ = kSelectNone;
            change(next);
        }
        return;
    case Qt::Key_Tab: {
        const int n = int(design_.items.size());
        // Tab walks frame, item 0 and so on, then back to the frame; from no selection, -2 + 1 is
        // -1, which is the frame.
        select(selected_ + 1 < n ? selected_ + 1 : kSelectFrame);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter asks for the options of the frame or the selected item.
        if (selected_ != kSelectNone) emit optionsRequested(selected_);
        return;
    case Qt::Key_Escape:
        if (placing_) {
            placing_.reset();
            unsetCursor();
        }
        return;
    default: QWidget::keyPressEvent(e); return;
    }
    // Each arrow press moves or sizes by one unit, and does nothing when nothing is selected.
    if (selected_ == kSelectNone) return;
    if (shift)
        sizeSelected(du, dv);
    else
        moveSelected(du, dv);
}

} // namespace telvora::dlgedit
