#include "app/dialog_input_lock.h"

#include "macro/ui/macro_dialog_host.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace telvora::app {

namespace {

bool isUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

} // namespace

void DialogInputLock::setLocked(bool on) {
    if (on == locked_) return;
    locked_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// The user's input arrives from the window system (spontaneous); keys a macro types are
// sent by the program and pass.
bool DialogInputLock::eventFilter(QObject* watched, QEvent* event) {
    if (!event->spontaneous() || !isUserInput(event->type()) || !watched->isWidgetType())
        return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    return qobject_cast<const QDialog*>(window) &&
           !window->property(macro::kMacroDialogProperty).toBool();
}

} // namespace telvora::app
