// The file-transfer auto-start detectors on the terminal's receive path. Only the detector
// of the session's protocol is armed: ZModem's looks for a download request, B+'s answers
// the host's ENQ and starts on DLE 'B'. They are armed again whenever a session starts or
// its record changes (the editor, Change Protocol, a macro's ACTIVATESESS), so none is ever
// left over from an earlier protocol. A recognised download starts through the transfer
// controller, which claims the stream at the byte that started it.
#pragma once
#include "terminal/receive_path.h"
#include "terminal/zmodem_autostart.h"
#include "transfer/bplus/bplus_engine.h"
#include "transfer/bplus/enq_autostart.h"
#include "transfer/bplus/host_files.h"

#include <functional>
#include <memory>

namespace telvora::shell {
class Program;
}

namespace telvora::transfer {

class TransferController;

class AutoStarts {
public:
    // The user's answer about a file a B+ host asks for outside the download directory
    // (nullopt: not yet; the engine asks again), and the answers forgotten when a B+
    // transfer begins.
    struct UploadQuestion {
        bplus::UploadDirectory::Confirm confirm;
        std::function<void()> forget;
    };
    AutoStarts(shell::Program& program, terminal::ReceivePath& path, TransferController& transfers,
               UploadQuestion question);
    ~AutoStarts();
    AutoStarts(const AutoStarts&) = delete;
    AutoStarts& operator=(const AutoStarts&) = delete;

    // The detector of the current record's protocol armed, reset; the other one off.
    void arm();
    // B+'s sequence and negotiated values, kept between transfers.
    const bplus::LinkState& bplusLinkState() const { return bplusState_; }

private:
    void eightBitsNoParity();
    void startBplus();

    shell::Program& program_;
    terminal::ReceivePath& path_;
    TransferController& transfers_;
    UploadQuestion question_;
    terminal::ZmodemAutoStart zmodem_;
    bplus::LinkState bplusState_;
    bplus::EnqAutoStart enq_;
    // Made afresh for each B+ transfer (the download directory may have changed). The
    // last transfer's set lives on while the controller keeps that transfer.
    struct BplusParts {
        std::unique_ptr<bplus::UploadDirectory> uploads;
        std::unique_ptr<bplus::DiskHostFiles> files;
        std::unique_ptr<bplus::Context> context;
    };
    BplusParts parts_, previous_;
    int startedListener_ = 0;
    int changedListener_ = 0;
};

} // namespace telvora::transfer
