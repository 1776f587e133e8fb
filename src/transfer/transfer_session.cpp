// The frame around every XModem/YModem (and later protocol) transfer.
#include "transfer/transfer_session.h"

#include "shell/string_table.h"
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
} // namespace

TransferSession::TransferSession(platform::SerialPort& port, shell::Host& host, Clock clock)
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
    inPos_ = inLen_ = 0;
    endTicks_ = 0;
    prepare();
    host_.statusMessage(shell::composeMessage(kClearStatus, {}));

    EngineParts parts{link_, *this, nullptr, nullptr, {}};
    parts.sevenBitLine = port_.settings().dataBits < 8;
    // parts.fileName views this: it must live until the engine has started.
    const std::string xmodemName = req.names.empty() ? std::string() : req.names.front();
    if (req.direction == Direction::Send) {
        source_ = std::make_unique<FileListSource>(req.transferDir, req.names);
        parts.source = source_.get();
    } else if (isXModemFamily(req.protocol)) {
        sink_ = std::make_unique<FixedFileSink>(req.transferDir / xmodemName);
        parts.sink = sink_.get();
        parts.fileName = xmodemName;
    } else {
        sink_ = std::make_unique<DownloadSink>(req.downloadDir, req.backup);
        parts.sink = sink_.get();
    }
    rateClock_.restart(now());
    StartedEngine made = startEngine(req.protocol, req.direction, parts);
    engine_ = std::move(made.engine);
    phase_ = Phase::Running;
    if (!made.started) {
        finish();
        return false;
    }
    if (req.showProgress && view_) {
        view_->open(snapshot());
        viewOpen_ = true;
    }
    return true;
}

void TransferSession::service() {
    if (phase_ != Phase::Running) return;
    for (int round = 0; round < kServiceRounds; ++round) {
        bool did = false;
        if (inPos_ == inLen_) {
            inPos_ = 0;
            inLen_ = port_.read(in_);
        }
        if (inPos_ < inLen_) {
            const std::size_t n = engine_->feed({in_.data() + inPos_, inLen_ - inPos_});
            inPos_ += n;
            did = n != 0;
        }
        const Step step = engine_->pump();
        outIdle_ = step != Step::Busy;
        if (step == Step::Done) {
            phase_ = Phase::Ending;
            outIdle_ = true;
            return;
        }
        did = did || step == Step::Busy;
        if (!did) break;
    }
}

void TransferSession::tick() {
    switch (phase_) {
    case Phase::Running:
        engine_->tick();
        service();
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
        service();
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
    port_.configure(saved_);
    host_.beep();
    if (viewOpen_) view_->close();
    viewOpen_ = false;
    source_.reset();
    sink_.reset();
    phase_ = Phase::Finished;
    if (onFinished_) onFinished_();
}

int TransferSession::activityState() const {
    switch (phase_) {
    case Phase::Idle: return kIdleState;
    case Phase::Running: return engine_->activityState();
    case Phase::Ending: return kEndingState;
    case Phase::Finished: return kTerminalState;
    }
    return kIdleState;
}

std::uint8_t TransferSession::resultCode() const {
    if (lastMessage_ == 1314) return 0;
    const int last = lastMessage_ >= 1300 ? lastMessage_ - 1300 : 0;
    return static_cast<std::uint8_t>(last - 10);
}

void TransferSession::statusLine(int messageId, std::string_view extra) {
    host_.statusMessage(shell::composeMessage(messageId, extra));
    if (messageId >= 1300 && messageId <= 1339) lastMessage_ = messageId;
}

void TransferSession::xferStatus(XferStatus) {}

void TransferSession::fileBegins(const FileInfo&) {
    rateClock_.restart(now());
    rate_.reset();
}

void TransferSession::updateRate() {
    if (!engine_) return;
    const Progress& p = engine_->progress();
    if (auto f = rateClock_.figures(p.bytesDone, p.resumeOffset, p.fileLength, now())) rate_ = f;
}

ProgressSnapshot TransferSession::snapshot() const {
    ProgressSnapshot s;
    s.title = shell::str(progressTitleId(req_.protocol, req_.direction));
    s.sending = req_.direction == Direction::Send;
    if (!engine_) return s;
    const Progress& p = engine_->progress();
    s.fileName = p.fileName.empty() ? "Unknown" : p.fileName;
    s.fileLength = p.fileLength ? std::to_string(*p.fileLength) : "Unknown";
    s.blockCount = p.blockCount;
    s.errorCount = p.errorCount;
    if (p.status != XferStatus::Clear)
        s.status = shell::str(1299 + static_cast<int>(p.status)).substr(0, 20);
    if (rate_) {
        s.rate = std::to_string(rate_->bytesPerSecond);
        s.timeLeft = formatTimeLeft(rate_->secondsLeft);
    }
    s.permille = barPermille(p.bytesDone, p.fileLength);
    return s;
}

} // namespace telvora::transfer
