// What the XModem/YModem sender and receiver share: the link and its out queue, the
// reporter, progress counters, the error limit, the tick clock and the abort path.
#pragma once
#include "base/out_queue.h"
#include "transfer/engine_io.h"
#include "transfer/protocol.h"

#include <cstdint>
#include <string_view>

namespace telvora::transfer::xy {

// Ticks of 55 ms.
inline constexpr std::uint32_t kFirstRequestWait = 540; // sender: the receiver's first request
inline constexpr std::uint32_t kReplyWait = 360;        // a reply to a block, or the next block
// Sender: the ACK of the EOT or of the batch's empty block 0. Every block has been
// acknowledged by then, and receivers that leave at once may empty their output with
// that ACK still in it (lrzsz does): no reason to wait the 20 s of a block.
inline constexpr std::uint32_t kEndAckWait = 54;
inline constexpr std::uint32_t kHandshakeWait = 54;  // receiver: between 'C' or 'G' requests
inline constexpr std::uint32_t kNakWait = 180;       // receiver: between handshake NAKs
inline constexpr std::uint32_t kSecondEotWait = 36;  // receiver: the EOT after a NAKed EOT
inline constexpr std::uint32_t kNextHeaderWait = 48; // receiver: block 0 of the next file
inline constexpr std::uint32_t kQuietTicks = 18;     // receiver: silence before a NAK
// More counted errors than this end the transfer.
inline constexpr std::uint32_t kErrorLimit = 20;

class EngineBase : public Engine {
public:
    EngineBase(Protocol protocol, base::Link& link, Reporter& reporter)
        : protocol_(protocol), link_(link), reporter_(reporter) {}

    void cancel() override {
        if (cancel_ == CancelRequest::None) cancel_ = CancelRequest::User;
    }
    void stop() override {
        if (!ended_) closeFiles();
        out_.clear();
        ended_ = true;
    }
    bool finished() const override { return ended_; }
    Result result() const override { return result_; }
    const Progress& progress() const override { return progress_; }
    bool holdsAnswer() const override { return holdOutput_ && !ended_; }
    // A held answer waits for its time, not for room.
    bool outputWaiting() const override { return !holdOutput_ && !out_.empty(); }
    void releaseAnswer() override {
        holdOutput_ = false;
        flush();
    }

protected:
    enum class CancelRequest : std::uint8_t { None, User, ErrorLimit };

    bool isYModem() const { return isYModemFamily(protocol_); }
    bool isG() const { return protocol_ == Protocol::YModemG; }

    // A status-line message; ids 1312..1339 also become the result.
    void say(int messageId, std::string_view extra = {});
    void status(XferStatus k);
    // Counts an error, shows k, and turns the error limit into a cancel request.
    void countError(XferStatus k);
    // Sends the abort sequence and ends with the message of r.
    void abortWith(Result r);
    // The result a pending cancel request ends with.
    Result cancelResult() const {
        return cancel_ == CancelRequest::ErrorLimit ? Result::ErrorCount : Result::UserAborted;
    }
    void send(std::uint8_t byte) { out_.append(byte); }
    void send(std::span<const std::uint8_t> bytes) { out_.append(bytes); }
    // While an answer is held (see holdOutput_), nothing goes out before its release.
    bool flush() { return !holdOutput_ && out_.flush(link_); }
    void arm(std::uint32_t ticks) {
        clock_ = 0;
        deadline_ = ticks;
    }
    bool deadlinePassed() const { return clock_ >= deadline_; }
    // Announces a cancel request once; true when one is pending.
    bool cancelPending();
    // What pump() returns after its work.
    base::Step stepAfter(bool didSomething) const {
        if (ended_ && out_.empty()) return base::Step::Done;
        return didSomething ? base::Step::Busy : base::Step::Idle;
    }
    virtual void closeFiles() = 0;

    Protocol protocol_;
    base::Link& link_;
    Reporter& reporter_;
    base::OutQueue out_;
    Progress progress_;
    Result result_ = Result::None;
    CancelRequest cancel_ = CancelRequest::None;
    bool cancelAnnounced_ = false;
    bool ended_ = false;
    // An answer to a receiver's reply ('C', 'G', NAK, ACK) waits kAnswerHoldMs (the owner
    // releases it; the next tick at the latest): lrzsz's receivers empty their input right
    // after writing any reply, and a block that arrives sooner is thrown away, costing
    // their time-out.
    bool holdOutput_ = false;
    bool crc_ = true;
    std::uint32_t clock_ = 0;
    std::uint32_t deadline_ = 0;
};

} // namespace telvora::transfer::xy
