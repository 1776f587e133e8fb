// What the Kermit sender and receiver share: the packet reader, the output queue towards
// the Link, the last packet kept for a resend, the tick clock and deadline, the retry
// limit, the cancel request, and the ends (320 this side aborted with an 'E' packet, 330
// the other side sent one, 340 normal end).
#pragma once
#include "base/out_queue.h"
#include "transfer/engine_io.h"
#include "transfer/kermit/packet.h"
#include "transfer/kermit/send_init.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace telvora::transfer::kermit {

struct Options {
    // The line has 7 data bits: bit 7 is parity, and our Send-Init asks for eighth-bit
    // prefixing with '&'.
    bool sevenBit = false;
    // Send the control characters no line acts on unprefixed (peers known to take them).
    bool cautiousPrefixing = false;
    // Offer long packets, sliding windows and the 16-bit CRC (used only when the peer
    // offers them too).
    bool extensions = true;
};

// Eleven retransmissions or NAKs in a row; the twelfth failure ends the transfer.
inline constexpr int kRetryLimit = 10;
// Ticks a requested cancel may wait for the next packet or time-out.
inline constexpr std::uint32_t kCancelWait = 100;

// The texts of the 'E' packets this side sends.
inline constexpr std::string_view kErrAborted = "Transfer Aborted by otherside. ";
inline constexpr std::string_view kErrRead = "Transfer Aborted File Read Error. ";
inline constexpr std::string_view kErrType = "Transfer Aborted Unknown Record Type. ";
inline constexpr std::string_view kErrBlock = "Transfer Aborted Bad Block Number Received. ";
inline constexpr std::string_view kErrWrite = "Transfer Aborted File Write Error. ";
inline constexpr std::string_view kErrCreate = "Transfer Aborted File Create Error. ";

class KermitEngine : public Engine {
public:
    std::size_t feed(std::span<const std::uint8_t> bytes) override;
    base::Step pump() override;
    void tick() override;
    void cancel() override { cancelRequested_ = true; }
    bool outputWaiting() const override { return !out_.empty(); }
    void stop() override;
    // Over once the last packet is out, or when the line took nothing for 5 seconds.
    bool finished() const override { return endState_ != 0 && (out_.empty() || stuck_); }
    Result result() const override { return result_; }
    const Progress& progress() const override { return progress_; }
    // 300 or 310 while running; 320, 330 or 340 once ended.
    int activityState() const override { return endState_ != 0 ? endState_ : runState_; }

protected:
    static constexpr int kAbortedHere = 320;
    static constexpr int kAbortedThere = 330;
    static constexpr int kNormalEnd = 340;

    KermitEngine(base::Link& link, Reporter& reporter, const Options& opts, int runState);

    virtual void onPacket(const Packet& p) = 0;
    virtual void onBadPacket() = 0;
    virtual void onTimeout() = 0;
    virtual void onFinish() = 0; // closes the open file, if any

    // Queues a packet of ours and keeps it as the last one for resendLast.
    void sendPacket(std::uint8_t type, int seq, std::span<const std::uint8_t> data = {});
    // Sends the kept packet again unless it is still on its way out.
    void resendLast();
    // Queues a packet without keeping it (a NAK).
    void sendOnce(std::uint8_t type, int seq, std::span<const std::uint8_t> data = {});
    // Queues packet bytes made elsewhere (a packet of the window, sent or sent again).
    void queue(std::span<const std::uint8_t> packet) { out_.append(packet); }

    // A status-line message; ids 1300..1339 also become the result.
    void status(int messageId, std::string_view extra = {});
    void xfer(XferStatus k);
    void countError(XferStatus k);
    // Status line, then an 'E' packet with errorText, then the end 320.
    void abort(int messageId, std::string_view errorText, std::string_view extra = {});
    // The other side's 'E': its text with "Transfer Aborted by Remote ", then 330.
    void remoteAborted(const Packet& p);
    void end(int endState);

    // Announces a requested cancel once; true while one is pending.
    bool cancelPending();
    void abortByUser() { abort(1316, kErrAborted); }
    // A failure counted against the retry limit: false (and the transfer has ended) when
    // the limit is passed.
    bool retry() { return retry(retries_); }
    // The same for the counter of one packet of a window.
    bool retry(int& counter);

    void arm(std::uint32_t ticks) { deadline_ = clock_ + ticks; }
    bool expired() const { return clock_ >= deadline_; }
    bool ended() const { return endState_ != 0; }
    // Parameters agreed once both Send-Inits are known.
    void takeParameters(const SendInit& ours, const SendInit& theirs);
    // More than one packet may be on its way: sliding windows were agreed.
    bool windowed() const { return agreed_.window > 1; }
    // The most data one of our packets carries to the peer.
    std::size_t capacity() const {
        return dataCapacity(agreed_.peerMaxl, agreed_.peerMaxLong, agreed_.framing.checkType);
    }

    base::Link& link_;
    Reporter& reporter_;
    Options opts_;
    PacketReader reader_;
    Agreed agreed_;
    Progress progress_;
    int seq_ = 0;
    int retries_ = 0;
    std::uint32_t clock_ = 0;
    std::uint32_t deadline_ = 0;
    std::uint32_t waitTicks_ = 0; // the negotiated time-out

private:
    base::OutQueue out_;
    std::vector<std::uint8_t> last_;
    std::vector<std::uint8_t> scratch_;
    int runState_;
    int endState_ = 0;
    bool cancelRequested_ = false;
    bool cancelAnnounced_ = false;
    bool stuck_ = false;
    std::uint32_t endedAt_ = 0;
    Result result_ = Result::None;
};

} // namespace telvora::transfer::kermit
