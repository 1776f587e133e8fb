/*
 * Asks the user whether a file the host requests outside the download directory may be sent,
 * without blocking the caller. The first call opens a window-modal question with No as the default
 * and returns nullopt. A later call for the same path collects the answer once it is given.
 */
#include "app/bplus_wiring.h"

#include "shell/ui/main_window.h"

#include <QMessageBox>

namespace telvora::app {

BplusWiring::BplusWiring(shell::MainWindow& window) : QObject(&window), window_(window) {}

std::optional<bool> BplusWiring::confirmUpload(const std::filesystem::path& path) {
    if (answer_ && asked_ == path) {
        const std::optional<bool> a = answer_;
        answer_.reset();
        return a;
    }
    // asking_ turns null once the box deletes itself on close, so a question still open is never
    // opened twice.
    if (asking_) return std::nullopt;
    asked_ = path;
    answer_.reset();
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Telvora"),
        QStringLiteral("The host asks for a file outside the download directory:\n%1\n\nSend it?")
            .arg(QString::fromStdString(path.string())),
        QMessageBox::Yes | QMessageBox::No, &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    connect(box, &QMessageBox::finished, this, [this](int r) { answer_ = r == QMessageBox::Yes; });
    asking_ = box;
    box->open();
    return std::nullopt;
}

} // namespace telvora::app
