// The frame around every XModem/YModem (and later protocol) transfer.
#include "transfer/transfer_session.h"

#include "base/string_table.h"
#include "shell/activity.h"
#include "transfer/engine_factory.h"
#include "transfer/file_list_source.h"
#include "transfer/receive_sink.h"

#include <chrono>

namespace telvora::transfer {

namespace {
// Rounds of read/feed/pump per service() call: bounded work per call.
constexpr int kServiceRounds = 64;
// 4012: the line of blanks that clears the status line.
constexpr int kClearStatus = 4012;
// "This protocol is not available: "
constexpr int kNoEngine = 4072;
} // namespace

TransferSession::TransferSession(platform::SerialPort& port, base::Host& host, Clock clock)
    : port_(port), host_(host), clock_(std::move(clock)), link_(port) {}

TransferSession::~TransferSession() {
    if (engine_) engine_->stop();
}

std::uint64_t TransferSession::now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The port: XOFF lifted, 8 data bits, no parity, 1 stop bit (Kermit keeps its parity),
// no XON/XOFF (ZModem keeps it); the session's own settings come back at the end.
void TransferSession::prepare() {
    port_.resumeOutput();
    saved_ = port_.settings();
    // B+ set the line up itself when the host's ENQ came; plain text goes as the
    // session set the line.
    if (req_.protocol == Protocol::CisBPlus || req_.ascii) return;
    platform::LineSettings s = saved_;
    if (req_.protocol != Protocol::Kermit) {
        s.dataBits = 8;
        s.parity = platform::Parity::None;
        s.stopBits = platform::StopBits::One;
    }
    if (req_.protocol != Protocol::ZModem) {
        s.xonXoffIn = false;
        s.xonXoffOut = false;
    }
    port_.configure(s);
    port_.flushOut();
}

bool TransferSession::start(const TransferRequest& req) {
    if (running()) return false;
    req_ = req;
    lastMessage_ = 0;
    rate_.reset();
    endTicks_ = 0;
    fellBack_ = false;
    prepare();
    host_.statusMessage(base::composeMessage(kClearStatus, {}));
    rateClock_.restart(now());
    phase_ = Phase::Running;
    if (!makeEngine()) {
        finish();
        return false;
    }
    if (req.protocol != Protocol::CisBPlus || req.ascii) openView();
    return true;
}

// The files and the engine of req_.protocol; false when it ended at once (its message
// has been shown) or no engine speaks that protocol.
bool TransferSession::makeEngine() {
    source_.reset();
    sink_.reset();
    EngineParts parts{link_, *this, nullptr, nullptr, {}};
    parts.sevenBitLine = port_.settings().dataBits < 8;
    parts.bplus = req_.bplus;
    parts.ascii = req_.ascii ? &*req_.ascii : nullptr;
    // parts.fileName views this: it must live until the engine has started.
    const std::string xmodemName = req_.names.empty() ? std::string() : req_.names.front();
    if (req_.direction == Direction::Send) {
        source_ = std::make_unique<FileListSource>(req_.transferDir, req_.names);
        parts.source = source_.get();
    } else if (isXModemFamily(req_.protocol) || req_.ascii) {
        sink_ = std::make_unique<FixedFileSink>(req_.transferDir / xmodemName);
        parts.sink = sink_.get();
        parts.fileName = xmodemName;
    } else {
        sink_ = std::make_unique<DownloadSink>(req_.downloadDir, req_.backup);
        parts.sink = sink_.get();
    }
    StartedEngine made = startEngine(req_.protocol, req_.direction, parts);
    engine_ = std::move(made.engine);
    if (!engine_) {
        const std::string text = base::composeMessage(kNoEngine, protocolName(req_.protocol));
        host_.statusMessage(text);
        host_.messageBox(base::BoxKind::Ok, kNoEngine, text);
        return false;
    }
    return made.started;
}

std::size_t TransferSession::take(std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    for (int round = 0; round < kServiceRounds && phase_ == Phase::Running; ++round) {
        const std::size_t n = engine_->feed(bytes.subspan(taken));
        taken += n;
        const base::Step step = engine_->pump();
        outIdle_ = step != base::Step::Busy;
        if (step == base::Step::Done) {
            engineDone();
            break;
        }
        if (taken == bytes.size() || (n == 0 && step != base::Step::Busy)) break;
    }
    answerHeld();
    return taken;
}

void TransferSession::pump() {
    if (phase_ == Phase::Running) answerHeld();
    for (int round = 0; round < kServiceRounds && phase_ == Phase::Running; ++round) {
        const base::Step step = engine_->pump();
        outIdle_ = step != base::Step::Busy;
        if (step == base::Step::Done) return engineDone();
        if (step != base::Step::Busy) break;
    }
}

// An answer the engine holds for the peer's purge goes once kAnswerHoldMs have passed
// since it was first seen here; true while it still waits.
bool TransferSession::answerHeld() {
    if (phase_ != Phase::Running || !engine_->holdsAnswer()) {
        holdSince_.reset();
        return false;
    }
    const std::uint64_t t = now();
    if (!holdSince_) holdSince_ = t;
    if (t - *holdSince_ < static_cast<std::uint64_t>(kAnswerHoldMs)) return true;
    holdSince_.reset();
    engine_->releaseAnswer();
    return false;
}

std::optional<int> TransferSession::wakeInMs() const {
    if (!holdSince_ || phase_ != Phase::Running) return std::nullopt;
    const std::uint64_t waited = now() - *holdSince_;
    return waited >= static_cast<std::uint64_t>(kAnswerHoldMs)
               ? 0
               : kAnswerHoldMs - static_cast<int>(waited);
}

// The engine ended: the transfer ends too, unless the peer turned out to speak another
// protocol of the family, which then takes over with the same request.
void TransferSession::engineDone() {
    outIdle_ = true;
    if (auto other = engine_->fallbackProtocol(); other && !fellBack_) {
        fellBack_ = true;
        req_.protocol = *other;
        if (makeEngine()) return;
    }
    phase_ = Phase::Ending;
}

void TransferSession::tick() {
    switch (phase_) {
    case Phase::Running:
        engine_->tick();
        pump();
        updateRate();
        if (viewOpen_) view_->update(snapshot());
        break;
    case Phase::Ending:
        // The last replies (an ACK, a cancel sequence) go out before the port changes.
        engine_->pump();
        if (port_.pendingOut() == 0 || ++endTicks_ >= kEndWait) finish();
        break;
    case Phase::Idle:
    case Phase::Finished: break;
    }
}

void TransferSession::cancel() {
    if (phase_ == Phase::Running) {
        engine_->cancel();
        pump();
    }
}

void TransferSession::abort(int messageId) {
    if (!running()) return;
    engine_->stop();
    statusLine(messageId, {});
    port_.flushOut();
    finish();
}

void TransferSession::finish() {
    if (engine_ && !engine_->finished()) engine_->stop();
    // A B+ parameter exchange is no transfer: no beep, the line stays as the host set it.
    if (!endedQuietly()) {
        port_.configure(saved_);
        host_.beep();
    }
    if (viewOpen_) view_->close();
    viewOpen_ = false;
    source_.reset();
    sink_.reset();
    phase_ = Phase::Finished;
    if (onFinished_) onFinished_();
}

int TransferSession::activityState() const {
    switch (phase_) {
    case Phase::Idle: return shell::state::Idle;
    case Phase::Running: return engine_->activityState();
    case Phase::Ending: return kEndingState;
    case Phase::Finished: return shell::state::Terminal;
    }
    return shell::state::Idle;
}

void TransferSession::statusLine(int messageId, std::string_view extra) {
    host_.statusMessage(base::composeMessage(messageId, extra));
    if (isResultMessage(messageId)) lastMessage_ = messageId;
}

void TransferSession::xferStatus(XferStatus) {}

void TransferSession::fileBegins(const FileInfo&) {
    rateClock_.restart(now());
    rate_.reset();
    openView();
}

void TransferSession::openView() {
    if (!req_.showProgress || !view_ || viewOpen_) return;
    view_->open(snapshot());
    viewOpen_ = true;
}

void TransferSession::updateRate() {
    if (!engine_) return;
    const Progress& p = engine_->progress();
    if (auto f = rateClock_.figures(p.bytesDone, p.resumeOffset, p.fileLength, now())) rate_ = f;
}

ProgressSnapshot TransferSession::snapshot() const {
    ProgressSnapshot s;
    const bool sending =
        req_.direction == Direction::Send || (engine_ && engine_->progress().sending);
    if (req_.ascii)
        s.title = sending ? "Sending ASCII File" : "Receiving ASCII File";
    else
        s.title = base::str(
            progressTitleId(req_.protocol, sending ? Direction::Send : Direction::Receive));
    s.sending = sending;
    s.ascii = req_.ascii.has_value();
    if (!engine_) return s;
    const Progress& p = engine_->progress();
    s.fileName = p.fileName.empty() ? "Unknown" : p.fileName;
    s.fileLength = p.fileLength ? std::to_string(*p.fileLength) : "Unknown";
    s.blockCount = p.blockCount;
    s.errorCount = p.errorCount;
    if (p.status != XferStatus::Clear)
        s.status = base::str(1299 + static_cast<int>(p.status)).substr(0, 20);
    if (rate_) {
        s.rate = std::to_string(rate_->bytesPerSecond);
        s.timeLeft = formatTimeLeft(rate_->secondsLeft);
    }
    s.permille = barPermille(p.bytesDone, p.fileLength);
    if (s.ascii) s.charCount = std::to_string(p.bytesDone);
    return s;
}

} // namespace telvora::transfer
