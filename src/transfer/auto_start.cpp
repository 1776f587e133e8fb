/*
 * Registers the ZModem and B+ ENQ auto-start detectors on the receive path according to the
 * session's transfer protocol. They are armed again whenever a session starts or changes. The
 * ZModem detector starts a download. The ENQ detector works through three callbacks: set the line
 * to 8N1, send its reply bytes, and start a B+ receive. The destructor removes the listeners and
 * both detectors.
 */
#include "transfer/auto_start.h"

#include "session/session_limits.h"
#include "shell/program.h"
#include "transfer/transfer_controller.h"

namespace telvora::transfer {

AutoStarts::AutoStarts(shell::Program& program, terminal::ReceivePath& path,
                       TransferController& transfers, UploadQuestion question)
    : program_(program), path_(path), transfers_(transfers), question_(std::move(question)),
      zmodem_([this] { transfers_.startDownload(Protocol::ZModem); }),
      enq_(bplusState_, {[this] { eightBitsNoParity(); },
                         [this](std::span<const std::uint8_t> b) { program_.send(b); },
                         [this] { startBplus(); }}) {
    // The listener handles are kept so the destructor can remove exactly these.
    startedListener_ = program_.sessionStarted.add([this] { arm(); });
    changedListener_ = program_.sessionChanged.add([this] { arm(); });
}

AutoStarts::~AutoStarts() {
    program_.sessionStarted.remove(startedListener_);
    program_.sessionChanged.remove(changedListener_);
    path_.removeAutoStart(&zmodem_);
    path_.removeAutoStart(&enq_);
}

void AutoStarts::arm() {
    // Both are removed first, so arming again never registers one twice and a protocol change
    // drops the other. The resets clear any match in progress.
    path_.removeAutoStart(&zmodem_);
    path_.removeAutoStart(&enq_);
    zmodem_.reset();
    enq_.reset();
    const int protocol = session::Protocol(program_.session().record);
    if (protocol == int(session::TransferProtocol::ZModem)) path_.addAutoStart(&zmodem_);
    if (protocol == int(session::TransferProtocol::CisBPlus)) path_.addAutoStart(&enq_);
}

void AutoStarts::eightBitsNoParity() {
    comm::Line* line = program_.line();
    // With no line open, the settings are left as they are.
    if (!line) return;
    platform::LineSettings s = line->settings();
    s.dataBits = 8;
    s.parity = platform::Parity::None;
    s.stopBits = platform::StopBits::One;
    line->configure(s);
    line->flushOut();
}

// DLE 'B': a B+ transfer takes the stream from the packet's digit on.
void AutoStarts::startBplus() {
    // A DLE 'B' is ignored while a transfer is running.
    if (transfers_.running()) return;
    const auto& settings = program_.settings();
    // An empty download directory means the current directory.
    const std::filesystem::path dir = settings.downloadDir.empty() ? "." : settings.downloadDir;
    if (question_.forget) question_.forget();
    // The last transfer's parts move to previous_ and so stay alive while parts_ is rebuilt. The
    // upload directory is made before the host files, and those before the context, because each
    // later part refers to the one before it.
    previous_ = std::move(parts_);
    parts_.uploads = std::make_unique<bplus::UploadDirectory>(dir, question_.confirm);
    parts_.files = std::make_unique<bplus::DiskHostFiles>(dir, *parts_.uploads);
    parts_.context = std::make_unique<bplus::Context>(bplus::Context{
        bplusState_, *parts_.files, bplus::Options{session::BaudIndex(program_.session().record)}});
    TransferRequest req;
    req.protocol = Protocol::CisBPlus;
    req.direction = Direction::Receive;
    req.downloadDir = dir;
    req.transferDir = dir;
    req.backup = settings.backup;
    // The request points at the context owned by parts_, which lives until the next B+ start.
    req.bplus = parts_.context.get();
    transfers_.start(req);
}

} // namespace telvora::transfer
