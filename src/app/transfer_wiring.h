// File transfers in the main window: Send File, Receive File and Change Protocol from the
// File menu and the progress window, over the program's one transfer controller (core),
// which owns the states, toggles, line and result of every transfer.
#pragma once
#include "transfer/transfer_controller.h"

#include <QObject>
#include <memory>

namespace telvora::shell {
class MainWindow;
}
namespace telvora::transfer::ui {
class ProgressWindow;
}

namespace telvora::app {

class TransferWiring : public QObject {
    Q_OBJECT
public:
    explicit TransferWiring(shell::MainWindow& window);
    ~TransferWiring() override;

    transfer::TransferController& controller() { return controller_; }
    bool running() const { return controller_.running(); }
    // Starts a transfer on the open line (menu commands, auto-start, macros).
    bool start(const transfer::TransferRequest& request);
    // The terminal saw a ZModem download begin: receive it into the download directory.

private:
    void sendFile();
    void receiveFile();
    void changeProtocol();

    shell::MainWindow& window_;
    transfer::TransferController controller_;
    std::unique_ptr<transfer::ui::ProgressWindow> progress_;
};

} // namespace telvora::app
