/*
 * Opens the PC-to-PC file manager over the controller's link when it logs on, services its model
 * and progress after each link step, and closes it when the link ends. Closing the window in turn
 * closes the controller.
 */
#include "app/pctopc_wiring.h"

#include "shell/program.h"
#include "shell/ui/main_window.h"

#include <QDir>

namespace telvora::app {

PcToPcWiring::PcToPcWiring(shell::MainWindow& window)
    : QObject(&window), window_(window), controller_(window.program()) {
    controller_.loggedOn.add([this] { openFileManager(); });
    controller_.stepped.add([this] {
        // manager_ is a QPointer, so it reads null once the window has deleted itself on close.
        if (!manager_) return;
        manager_->model().service();
        manager_->updateProgress();
    });
    controller_.ended.add([this] { closeFileManager(); });
}

// The file manager works on the controller's link: it goes first.
PcToPcWiring::~PcToPcWiring() {
    if (!manager_) return;
    // Disconnected first so no signal of the window reaches this object while it is destroyed.
    manager_->disconnect(this);
    delete manager_.data();
}

void PcToPcWiring::openFileManager() {
    const QString downloads = QString::fromStdString(window_.program().settings().downloadDir);
    const std::string localDir =
        (downloads.isEmpty() ? QDir::currentPath() : downloads).toStdString();
    manager_ = new pctopc::ui::FileManagerWindow(*controller_.link(), localDir, &window_);
    manager_->setAttribute(Qt::WA_DeleteOnClose);
    connect(manager_, &QDialog::finished, this, [this] { controller_.close(); });
    manager_->open();
    manager_->start();
}

void PcToPcWiring::closeFileManager() {
    if (!manager_) return;
    manager_->disconnect(this);
    manager_->close();
}

} // namespace telvora::app
