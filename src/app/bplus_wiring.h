// B+ in the main window: the question about a file the host asks for outside the download
// directory, asked without stopping the line. The detectors that start B+ (and ZModem)
// transfers are the core's (transfer/auto_start.h).
#pragma once
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <optional>

class QMessageBox;

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class BplusWiring : public QObject {
    Q_OBJECT
public:
    explicit BplusWiring(shell::MainWindow& window);

    // The user's answer about `path`; nullopt while the question is open (asked again).
    std::optional<bool> confirmUpload(const std::filesystem::path& path);
    // A new transfer asks afresh.
    void forgetAnswer() { answer_.reset(); }

private:
    shell::MainWindow& window_;
    QPointer<QMessageBox> asking_;
    std::filesystem::path asked_;
    std::optional<bool> answer_;
};

} // namespace telvora::app
