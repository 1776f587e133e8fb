// The display window's key events through the session keyboard.
#include "terminal/keys/ui/keyboard_filter.h"

#include "terminal/keys/ui/qt_key_event.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>

namespace telvora::terminal::keys {

namespace {

// Scrolls the display when it has the scroll bar for it (a bar with no range does nothing).
void applyScroll(QAbstractScrollArea& area, Scroll scroll) {
    using A = QAbstractSlider::SliderAction;
    auto vertical = [&](A a) { area.verticalScrollBar()->triggerAction(a); };
    auto horizontal = [&](A a) { area.horizontalScrollBar()->triggerAction(a); };
    switch (scroll) {
    case Scroll::None: break;
    case Scroll::PageUp: vertical(A::SliderPageStepSub); break;
    case Scroll::PageDown: vertical(A::SliderPageStepAdd); break;
    case Scroll::Top: vertical(A::SliderToMinimum); break;
    case Scroll::Bottom: vertical(A::SliderToMaximum); break;
    case Scroll::LineUp: vertical(A::SliderSingleStepSub); break;
    case Scroll::LineDown: vertical(A::SliderSingleStepAdd); break;
    case Scroll::ColumnLeft: horizontal(A::SliderSingleStepSub); break;
    case Scroll::ColumnRight: horizontal(A::SliderSingleStepAdd); break;
    }
}

} // namespace

KeyboardFilter::KeyboardFilter(SessionKeyboard& keyboard, QObject* parent)
    : QObject(parent), keyboard_(keyboard) {}

bool KeyboardFilter::isClipboardKey(const QKeyEvent& e) {
    const auto mods = e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int k = e.key();
    return (k == Qt::Key_Insert && (mods == Qt::ControlModifier || mods == Qt::ShiftModifier)) ||
           ((k == Qt::Key_C || k == Qt::Key_V) &&
            mods == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // F1 stands for F10 on line: take it from the window's help shortcut.
        if (e->key() == Qt::Key_F1 && keyboard_.keyboard().f10Mapped() && keyboard_.online())
            e->accept();
        return false;
    }
    if (isClipboardKey(*e) || e->modifiers().testFlag(Qt::AltModifier)) return false;
    if (type == QEvent::KeyRelease && e->isAutoRepeat()) return true;
    auto key = keyEventFromQt(*e);
    auto result = type == QEvent::KeyPress ? keyboard_.press(key) : keyboard_.release(key);
    // Help for F1 comes from the window's own shortcut.
    result.openHelp = false;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) applyScroll(*area, result.scroll);
    if (onResult) onResult(result);
    return type == QEvent::KeyPress;
}

} // namespace telvora::terminal::keys
