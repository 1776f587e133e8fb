// B+ in the main window. While the session's protocol is CIS-B+, the terminal's receive
// path answers the host's ENQ (the line goes to 8 data bits, no parity, 1 stop bit) and
// hands the stream to a B+ transfer on DLE 'B'; the transfer controller runs it. The
// link's sequence and negotiated values live here between transfers. Files the host asks
// for (T/U) come from the download directory, or from elsewhere once the user says yes.
#pragma once
#include "terminal/hooks.h"
#include "transfer/bplus/bplus_engine.h"
#include "transfer/bplus/enq_autostart.h"
#include "transfer/bplus/host_files.h"

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>

class QMessageBox;

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class TerminalWiring;
class TransferWiring;

class BplusWiring : public QObject, private terminal::AutoStartDetector {
    Q_OBJECT
public:
    BplusWiring(shell::MainWindow& window, TerminalWiring& terminal, TransferWiring& transfers);
    ~BplusWiring() override;

    const transfer::bplus::LinkState& linkState() const { return state_; }

private:
    // terminal::AutoStartDetector: the ENQ detector, only while the protocol is CIS-B+.
    terminal::AutoStartVerdict see(std::uint8_t byte) override;
    std::size_t quietRun(std::span<const std::uint8_t> bytes) const override;
    void reset() override { detector_.reset(); }

    bool active() const;
    void eightBitsNoParity();
    void startTransfer();
    std::optional<bool> confirmUpload(const std::filesystem::path& path);

    shell::MainWindow& window_;
    TerminalWiring& terminal_;
    TransferWiring& transfers_;
    transfer::bplus::LinkState state_;
    transfer::bplus::EnqAutoStart detector_;
    // Made afresh for each transfer (the download directory may have changed). The last
    // transfer's set lives on while the controller keeps that transfer.
    struct Parts {
        std::unique_ptr<transfer::bplus::UploadDirectory> uploads;
        std::unique_ptr<transfer::bplus::DiskHostFiles> files;
        std::unique_ptr<transfer::bplus::Context> context;
    };
    Parts parts_, previous_;
    // The user's answer about a file outside the download directory.
    QPointer<QMessageBox> asking_;
    std::filesystem::path asked_;
    std::optional<bool> answer_;
};

} // namespace telvora::app
