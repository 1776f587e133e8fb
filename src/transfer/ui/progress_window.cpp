// The progress window: built from its template, with the percent bar in frame 302.
#include "transfer/ui/progress_window.h"

#include "dialogs/ui/built_dialog.h"
#include "transfer/ui/percent_bar.h"

#include <QString>

namespace telvora::transfer::ui {

namespace {
constexpr int kBarFrame = 302;
}

ProgressWindow::ProgressWindow(QWidget* parent, std::function<void()> onCancel)
    : parent_(parent), procedure_(std::move(onCancel)) {}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::open(const ProgressSnapshot& s) {
    auto t = dialogs::builtInDialog("XFFILEL");
    // Without the template nothing opens, and dialog_ stays null, so later update() calls do
    // nothing.
    if (!t) return;
    // The dialog is given procedure_, which lives as long as this window.
    dialog_ = std::make_unique<dialogs::BuiltDialog>(*t, &procedure_, parent_);
    dialog_->setModal(false);
    dialog_->setWindowTitle(QString::fromStdString(s.title));
    // If the template has no frame 302, bar_ stays null and update() skips the bar. Otherwise the
    // bar takes the frame's place and the frame is hidden.
    if (QWidget* frame = dialog_->widget(kBarFrame)) {
        bar_ = new PercentBar(dialog_.get());
        bar_->setGeometry(frame->geometry());
        frame->hide();
    }
    // The first snapshot is shown before the size is measured for centring.
    update(s);
    // Centred over the main window.
    if (parent_) {
        // adjustSize runs first, so the centring uses the dialog's final size.
        dialog_->adjustSize();
        const QPoint c = parent_->mapToGlobal(parent_->rect().center());
        dialog_->move(c - dialog_->rect().center());
    }
    // While the main window is minimised, the dialog is created but not shown.
    if (!parent_ || !parent_->isMinimized()) dialog_->show();
}

void ProgressWindow::update(const ProgressSnapshot& s) {
    if (!dialog_) return;
    ProgressProc::show(*dialog_, s);
    if (bar_) bar_->setPermille(s.permille);
}

void ProgressWindow::close() {
    // bar_ is cleared before the reset because the bar is a child of the dialog and is deleted
    // with it.
    bar_ = nullptr;
    dialog_.reset();
}

} // namespace telvora::transfer::ui
