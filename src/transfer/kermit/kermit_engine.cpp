// The shared half of the Kermit engines.
#include "transfer/kermit/kermit_engine.h"

#include "transfer/kermit/data_codec.h"

#include <algorithm>

namespace telvora::transfer::kermit {

namespace {
// How long the last packet (an ACK, an 'E') may wait for a line that takes nothing.
constexpr std::uint32_t kFinalDrainTicks = 5 * kTicksPerSecond;
// Longest text of an 'E' packet we show.
constexpr std::size_t kMaxErrorText = 80;
} // namespace

KermitEngine::KermitEngine(base::Link& link, Reporter& reporter, const Options& opts, int runState)
    : link_(link), reporter_(reporter), opts_(opts), runState_(runState) {
    // On a 7-bit line bit 7 is dropped from received bytes from the start, before any parameters
    // are agreed.
    reader_.setStripParity(opts.sevenBit);
}

std::size_t KermitEngine::feed(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    // Once the engine has ended it takes no more packet bytes; the rest stay with the caller.
    while (i < bytes.size() && !ended()) {
        PacketReader::Result r;
        // The reader reports how many bytes it consumed and whether they completed a good packet,
        // a bad one or neither.
        i += reader_.feed(bytes.subspan(i), r);
        if (r == PacketReader::Result::Packet)
            onPacket(reader_.packet());
        else if (r == PacketReader::Result::Bad)
            onBadPacket();
    }
    // The last packet's end of line is ours too, not the terminal's.
    while (ended() && i < bytes.size() && (bytes[i] == kCR || bytes[i] == '\n'))
        ++i;
    return i;
}

base::Step KermitEngine::pump() {
    // A cancel is noticed before output is flushed, so its status shows at once; nothing new is
    // written here.
    if (!ended()) cancelPending();
    const bool wrote = out_.flush(link_);
    if (finished()) return base::Step::Done;
    return wrote ? base::Step::Busy : base::Step::Idle;
}

void KermitEngine::tick() {
    ++clock_;
    if (ended()) {
        // After the end the clock still runs, and stuck_ is set once the final packet has waited
        // 90 ticks (about five seconds).
        stuck_ = clock_ - endedAt_ >= kFinalDrainTicks;
        return;
    }
    cancelPending();
    // Time-outs count only while the transfer runs.
    if (expired()) onTimeout();
}

void KermitEngine::stop() {
    // Queued output is thrown away; an end state set earlier is kept, otherwise it ends as aborted
    // here.
    out_.clear();
    end(endState_ != 0 ? endState_ : kAbortedHere);
}

bool KermitEngine::cancelPending() {
    if (!cancelRequested_) return false;
    // Only the first call shows Aborting and brings the deadline to at most kCancelWait ticks from
    // now; later calls only answer true.
    if (!cancelAnnounced_) {
        cancelAnnounced_ = true;
        xfer(XferStatus::Aborting);
        deadline_ = std::min(deadline_, clock_ + kCancelWait);
    }
    return true;
}

bool KermitEngine::retry(int& counter) {
    // With the counter starting at 0, kRetryLimit + 1 retries pass and the call after them aborts
    // with 1322.
    if (counter > kRetryLimit) {
        abort(1322, kErrAborted);
        return false;
    }
    ++counter;
    return true;
}

void KermitEngine::sendPacket(std::uint8_t type, int seq, std::span<const std::uint8_t> data) {
    // The packet is kept in last_ so a time-out can send it again through resendLast.
    last_.clear();
    appendPacket(last_, type, seq, data, agreed_.framing);
    out_.append(last_);
}

void KermitEngine::resendLast() {
    // Nothing is queued while output still waits, so a time-out never stacks a second copy behind
    // the first.
    if (out_.empty()) out_.append(last_);
}

void KermitEngine::sendOnce(std::uint8_t type, int seq, std::span<const std::uint8_t> data) {
    scratch_.clear();
    appendPacket(scratch_, type, seq, data, agreed_.framing);
    // scratch_ is used so that last_ keeps the packet a retry would repeat.
    out_.append(scratch_);
}

void KermitEngine::status(int messageId, std::string_view extra) {
    reporter_.statusLine(messageId, extra);
    // Each 13xx message also sets the result; the last one shown wins.
    if (messageId >= 1300 && messageId <= 1339) result_ = static_cast<Result>(messageId - 1300);
}

void KermitEngine::xfer(XferStatus k) {
    progress_.status = k;
    reporter_.xferStatus(k);
}

void KermitEngine::countError(XferStatus k) {
    xfer(k);
    ++progress_.errorCount;
}

void KermitEngine::abort(int messageId, std::string_view errorText, std::string_view extra) {
    status(messageId, extra);
    // The error goes out at once, not behind a packet the other side will not need.
    out_.clear();
    const auto* p = reinterpret_cast<const std::uint8_t*>(errorText.data());
    std::vector<std::uint8_t> data;
    // The text is encoded within one packet's data capacity at the longest length, so a long text
    // is cut to what fits.
    encodeData({p, errorText.size()}, agreed_.toPeer,
               dataCapacity(kMaxLen, 0, agreed_.framing.checkType), data);
    sendOnce('E', seq_, data);
    end(kAbortedHere);
}

void KermitEngine::remoteAborted(const Packet& p) {
    std::vector<std::uint8_t> text;
    decodeData(p.data, agreed_.fromPeer, text);
    std::string shown;
    // Only printable ASCII of the peer's text is shown, at most 80 characters.
    for (std::uint8_t c : text)
        if (c >= 32 && c < 127 && shown.size() < kMaxErrorText)
            shown.push_back(static_cast<char>(c));
    xfer(XferStatus::RemoteAborted);
    status(1312, shown);
    end(kAbortedThere);
}

void KermitEngine::end(int endState) {
    if (ended()) return;
    // onFinish runs before the end state and its time are recorded, and only on the first call.
    onFinish();
    endState_ = endState;
    endedAt_ = clock_;
}

void KermitEngine::takeParameters(const SendInit& ours, const SendInit& theirs) {
    agreed_ = agree(ours, theirs);
    // Cautious prefixing applies only to what this side sends, as the options ask.
    agreed_.toPeer.cautious = opts_.cautiousPrefixing;
    // Data with bit 7 travels prefixed: bit 7 on the line is parity or noise.
    if (agreed_.toPeer.qbin) reader_.setStripParity(true);
    reader_.setDetectParity(false);
    // From here the reader checks packets with the agreed block check.
    reader_.setCheckType(agreed_.framing.checkType);
}

} // namespace telvora::transfer::kermit
