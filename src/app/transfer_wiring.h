// File transfers in the main window: Send File, Receive File and Change Protocol from the
// File menu, the progress window, the engine run whenever the line has data or room and
// on every tick, and the end of a transfer back in the terminal.
#pragma once
#include <QObject>
#include <QPointer>
#include <memory>

class QSocketNotifier;

namespace telvora::shell {
class MainWindow;
}
namespace telvora::transfer {
class TransferSession;
struct TransferRequest;
namespace ui {
class ProgressWindow;
}
} // namespace telvora::transfer

namespace telvora::app {

class TransferWiring : public QObject {
    Q_OBJECT
public:
    explicit TransferWiring(shell::MainWindow& window);
    ~TransferWiring() override;

    bool running() const;
    // Starts a transfer on the open line (menu commands, auto-start, macros).
    bool start(const transfer::TransferRequest& request);
    // The terminal saw a ZModem download begin: receive it into the download directory.
    void startZmodemDownload();

private:
    void sendFile();
    void receiveFile();
    void changeProtocol();
    void service();
    void tick();
    void finished();

    shell::MainWindow& window_;
    std::unique_ptr<transfer::TransferSession> session_;
    std::unique_ptr<transfer::ui::ProgressWindow> progress_;
    QPointer<QSocketNotifier> readable_, writable_;
};

} // namespace telvora::app
