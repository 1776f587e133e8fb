// Kermit receiver: activity state 310.
#include "transfer/kermit/kermit_receiver.h"

#include "transfer/kermit/attributes.h"
#include "transfer/kermit/data_codec.h"

namespace telvora::transfer::kermit {

namespace {
constexpr int kRunState = 310;
// The wait for 'S' between NAKs: 3 seconds.
constexpr std::uint32_t kFirstWait = 54;
// Our TIME in the answer to 'S', and the wait used when the sender asks for none.
constexpr int kReceiverTime = 3;

bool isTransferType(std::uint8_t t) {
    return t == 'S' || t == 'F' || t == 'A' || t == 'D' || t == 'Z' || t == 'B';
}
} // namespace

Receiver::Receiver(base::Link& link, FileSink& sink, Reporter& reporter, const Options& opts)
    : KermitEngine(link, reporter, opts, kRunState), sink_(sink),
      ours_(ourSendInit(kReceiverTime, opts.sevenBit)) {
    reader_.setDetectParity(true);
    arm(kFirstWait);
    waitTicks_ = kFirstWait;
}

std::string_view Receiver::phaseName() const {
    switch (phase_) {
    case Phase::SendInit: return "SendInit";
    case Phase::FileHeader: return "FileHeader";
    case Phase::Data: return "Data";
    }
    return "?";
}

void Receiver::onPacket(const Packet& p) {
    if (cancelPending()) return abortByUser();
    if (p.type == 'E') return remoteAborted(p);
    if (!isTransferType(p.type)) return abort(1328, kErrType);
    if (p.seq == seq_) {
        accept(p);
        return takeHeld();
    }
    const int ahead = (p.seq - seq_) & 63, behind = (seq_ - p.seq) & 63;
    if (windowed() && ahead < agreed_.window) return hold(p);
    if (acked_ && behind == 1 && (p.type == 'S' || !windowed())) {
        // Our ACK of it was lost: the same ACK again; its data is not used twice.
        resendLast();
        arm(waitTicks_);
        return;
    }
    if (windowed() && acked_ && behind <= agreed_.window) {
        sendOnce('Y', p.seq);
        arm(waitTicks_);
        return;
    }
    abort(1318, kErrBlock);
}

// A packet ahead of the expected one, within the window: acknowledged at once and kept
// until those before it have come; each missing one before it is asked for once.
void Receiver::hold(const Packet& p) {
    if (!held_.contains(p.seq)) held_.emplace(p.seq, p);
    sendOnce('Y', p.seq);
    for (int s = seq_; s != p.seq; s = (s + 1) & 63) {
        if (held_.contains(s) || naked_.test(static_cast<std::size_t>(s))) continue;
        naked_.set(static_cast<std::size_t>(s));
        sendOnce('N', s);
    }
    arm(waitTicks_);
}

// Kept packets that are next in order, taken as if they came now (already acknowledged).
void Receiver::takeHeld() {
    for (auto it = held_.find(seq_); it != held_.end() && !ended(); it = held_.find(seq_)) {
        const Packet p = std::move(it->second);
        held_.erase(it);
        ackedEarly_ = true;
        accept(p);
        ackedEarly_ = false;
    }
}

void Receiver::accept(const Packet& p) {
    const bool expected =
        (p.type == 'S' && phase_ == Phase::SendInit) ||
        ((p.type == 'F' || p.type == 'B') && phase_ == Phase::FileHeader) ||
        ((p.type == 'A' || p.type == 'D' || p.type == 'Z') && phase_ == Phase::Data);
    if (!expected) return abort(1318, kErrBlock);
    retries_ = 0;
    switch (p.type) {
    case 'S': {
        const SendInit theirs = parseSendInit(p.data);
        if (opts_.extensions) ours_ = answerSendInit(kReceiverTime, opts_.sevenBit, theirs);
        acknowledge(encodeSendInit(ours_));
        takeParameters(ours_, theirs);
        waitTicks_ = static_cast<std::uint32_t>(theirs.time > 0 ? theirs.time : kReceiverTime) *
                     kTicksPerSecond;
        phase_ = Phase::FileHeader;
        break;
    }
    case 'F': openFile(p); break;
    case 'A': readAttributes(p); break;
    case 'D': writeData(p); break;
    case 'Z': closeFile(); break;
    case 'B':
        acknowledge();
        end(kNormalEnd);
        return;
    }
    if (!ended()) arm(waitTicks_);
}

void Receiver::acknowledge(std::span<const std::uint8_t> data) {
    if (!ackedEarly_) sendPacket('Y', seq_, data);
    naked_.reset(static_cast<std::size_t>(seq_));
    acked_ = true;
    seq_ = (seq_ + 1) & 63;
    if (progress_.status != XferStatus::Clear) xfer(XferStatus::Clear);
}

void Receiver::nak() {
    sendOnce('N', seq_);
    arm(waitTicks_);
}

void Receiver::onBadPacket() {
    if (cancelPending()) return abortByUser();
    if (!retry()) return;
    countError(XferStatus::BadChecksum);
    // With a window the damaged one may have been any of it: the expected one is asked
    // for once here, the others when a later packet shows them missing.
    if (windowed() && naked_.test(static_cast<std::size_t>(seq_))) return arm(waitTicks_);
    naked_.set(static_cast<std::size_t>(seq_));
    nak();
}

void Receiver::onTimeout() {
    if (cancelPending()) return abortByUser();
    if (!retry()) return;
    countError(XferStatus::TimedOut);
    nak();
}

void Receiver::openFile(const Packet& p) {
    decoded_.clear();
    decodeData(p.data, agreed_.fromPeer, decoded_);
    const std::string asked(decoded_.begin(), decoded_.end());
    FileSink::Request req;
    req.info.name = asked;
    const FileSink::Opened o = sink_.open(req);
    if (o.outcome != FileSink::Outcome::Created) return abort(1326, kErrCreate, asked);
    fileOpen_ = true;
    name_ = o.name;
    mtime_ = 0;
    acknowledge();
    progress_ = {};
    progress_.fileName = name_;
    if (o.renamed) {
        status(1310, name_);
        xfer(XferStatus::Renamed);
    }
    reporter_.fileBegins({name_, std::nullopt, 0, 0});
    phase_ = Phase::Data;
}

void Receiver::readAttributes(const Packet& p) {
    const Attributes a = parseAttributes(p.data);
    acknowledge();
    mtime_ = a.mtime;
    if (a.length) {
        progress_.fileLength = a.length;
        reporter_.fileBegins({name_, a.length, a.mtime, 0});
    }
}

void Receiver::writeData(const Packet& p) {
    decoded_.clear();
    decodeData(p.data, agreed_.fromPeer, decoded_);
    if (!sink_.write(decoded_)) return abort(1319, kErrWrite);
    acknowledge();
    progress_.bytesDone += decoded_.size();
    ++progress_.blockCount;
}

void Receiver::closeFile() {
    fileOpen_ = false;
    const bool ok = sink_.close(std::nullopt, mtime_);
    if (!ok) return abort(1319, kErrWrite);
    acknowledge();
    status(1314, name_);
    phase_ = Phase::FileHeader;
}

void Receiver::onFinish() {
    if (fileOpen_) sink_.close(std::nullopt, mtime_);
    fileOpen_ = false;
}

} // namespace telvora::transfer::kermit
