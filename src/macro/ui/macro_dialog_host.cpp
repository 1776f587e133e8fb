/*
 * Shows one macro dialog at a time in a BuiltDialog window and passes DIALOG?, refill and enable
 * requests to its procedure while that window exists. The procedure is held by a shared_ptr that
 * each closing window also captures in a destroyed handler, so it outlives a window scheduled with
 * deleteLater. A window closes either through closeWindow or through its own finished signal; both
 * clear window_ first, so the other path then does nothing.
 */
#include "macro/ui/macro_dialog_host.h"

#include "dialogs/ui/built_dialog.h"

namespace telvora::macro {

MacroDialogHost::~MacroDialogHost() {
    closeWindow();
}

void MacroDialogHost::closeWindow() {
    if (!window_) return;
    // Clearing window_ and disconnecting w's signals before hide keeps the finished handler from
    // running for it again; the empty lambda holding dialog_ keeps the procedure alive until w is
    // deleted.
    dialogs::BuiltDialog* w = window_.data();
    window_.clear();
    w->disconnect();
    QObject::connect(w, &QObject::destroyed, [keep = dialog_] {});
    w->hide();
    w->deleteLater();
}

void MacroDialogHost::open(std::unique_ptr<MacroDialog> dialog) {
    closeWindow();
    dialog_ = std::move(dialog);
    // A copy: the procedure may outlive this host while its window is on its way out.
    dialog_->onHelp = onHelp;
    auto* w = new dialogs::BuiltDialog(dialog_->windowTemplate(), dialog_.get(), owner_);
    window_ = w;
    w->setProperty(kMacroDialogProperty, true);
    // A modeless procedure gets a non-modal window; in both cases show() returns at once, without
    // a nested event loop.
    w->setModal(!dialog_->modeless());
    // The close button and Escape end it as Cancel does; the window then goes.
    MacroDialog* proc = dialog_.get();
    QObject::connect(w, &QDialog::rejected, w, [proc] { proc->closed(); });
    // Runs after any close, rejected included; the check skips a window that has been replaced or
    // already closed through closeWindow.
    QObject::connect(w, &QDialog::finished, w, [this, w] {
        if (window_ != w) return;
        window_.clear();
        QObject::connect(w, &QObject::destroyed, [keep = dialog_] {});
        w->deleteLater();
    });
    if (owner_) {
        const QRect frame = owner_->geometry();
        if (dialog_->centred()) {
            // Example: a 200x100 window over a frame centred at (500, 400) moves to (400, 350).
            w->move(frame.center() - QPoint(w->width() / 2, w->height() / 2));
        } else {
            const dialogs::DialogUnits u = dialogs::dialogUnits(w->font());
            // A box at dialog units (10, 20) with unit sizes 1.5 and 2.0 lands 15 and 40 pixels
            // from the frame's top-left, rounded to the nearest pixel.
            w->move(frame.topLeft() +
                    QPoint(int(dialog_->box().x * u.x + 0.5), int(dialog_->box().y * u.y + 0.5)));
        }
    }
    w->show();
}

void MacroDialogHost::destroy() {
    // The procedure is told it closed before its window is removed.
    if (dialog_) dialog_->closed();
    closeWindow();
}

int MacroDialogHost::takeResult() {
    // kNoResult when no dialog has been opened.
    return dialog_ ? dialog_->takeResult() : kNoResult;
}

void MacroDialogHost::refill(int fillFlags) {
    // Ignored once the window has closed, even while the procedure is still held.
    if (dialog_ && window_) dialog_->refill(*window_, fillFlags);
}

void MacroDialogHost::enableControl(int number, bool on) {
    if (dialog_ && window_) dialog_->enableControl(*window_, number, on);
}

} // namespace telvora::macro
