/*
 * Runs one packet exchange at a time over a byte line: a logon, a command with its reply, a file
 * sent from a BlockSource or a file received into a BlockSink. begin sends the first packet and
 * waits for its ACK; feed takes incoming bytes, tick counts 55 ms ticks for time-outs and quiet
 * periods, and pump writes queued output to the line. phase_ says what is awaited, stage_ what an
 * awaited ACK answers, and expected_ the next block number. A bad packet leads to a quiet period
 * and then NAKs; the result lands in result_ when the phase reaches Done.
 */
#include "pctopc/link.h"

#include "pctopc/results.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace telvora::pctopc {

namespace {

constexpr int kMsPerTick = 55;
// Rounds up, so a wait is never shorter than asked: ticksFor(110) is 2 ticks, ticksFor(1000) is
// 19.
constexpr int ticksFor(int ms) {
    return (ms + kMsPerTick - 1) / kMsPerTick;
}

// Time one 1024-byte block needs on the line at each baud index, in milliseconds: added
// to every wait so a whole block always fits in it.
constexpr std::array<int, 10> kBlockTimeMs{34150, 17070, 8540, 4270, 2140,
                                           1070,  550,   275,  220,  110};

// A wait is 5000 ms plus the block time: at baud index 9 that is ticksFor(5110) = 93 ticks, at
// index 0 ticksFor(39150) = 712.
constexpr int kNormalWaitMs = 5000;
constexpr int kLogonWaitMs = 1000;
constexpr int kSilenceTicks = ticksFor(110); // quiet time after a bad packet
constexpr int kNakWaitTicks = ticksFor(1000);
// endSilence sends the first NAK with naks_ at 1, so at most five NAKs go out before plain receive
// time-outs take over.
constexpr int kMaxRecoveryNaks = 5;
// The third time-out in AwaitPacket ends the operation with kTimedOut, after two NAKs.
constexpr int kMaxReceiveRetries = 3;

int blockTime(int baudIndex) {
    // Indexes outside 0 to 9 are clamped to the nearest end of the table.
    return kBlockTimeMs[static_cast<std::size_t>(std::clamp(baudIndex, 0, 9))];
}

} // namespace

HostaroLink::HostaroLink(base::Link& line, LinkOptions opts) : line_(line), opts_(opts) {}

std::string_view HostaroLink::phaseName() const {
    switch (phase_) {
    case Phase::Idle: return "Idle";
    case Phase::AwaitAck: return "AwaitAck";
    case Phase::AwaitPacket: return "AwaitPacket";
    case Phase::Silence: return "Silence";
    case Phase::NakWait: return "NakWait";
    case Phase::Done: return "Done";
    }
    return "?";
}

int HostaroLink::ackTicks() const {
    // A logon over a modem waits 19 ticks for its ACK, without the block time; packetTicks uses
    // the short wait for every logon.
    if (op_ == Op::Logon && opts_.modem) return ticksFor(kLogonWaitMs);
    return ticksFor(kNormalWaitMs + blockTime(opts_.baudIndex));
}

int HostaroLink::packetTicks() const {
    if (op_ == Op::Logon) return ticksFor(kLogonWaitMs);
    return ticksFor(kNormalWaitMs + blockTime(opts_.baudIndex));
}

// ---------------------------------------------------------------------------------------
// Starting operations

void HostaroLink::begin(Op op, PacketType type, std::vector<std::uint8_t> data) {
    // Every per-operation field is reset, a recorded interrupt included, so nothing of the
    // previous operation carries over; the first packet always has block 0.
    op_ = op;
    type_ = type;
    result_ = kOk;
    interrupt_ = Interrupt::None;
    progress_ = {};
    expected_ = 0;
    collected_.clear();
    reply_ = {};
    putBlock_ = 0;
    readError_ = false;
    draining_ = false;
    send(encodePacket(type, 0, data));
    awaitAck(Stage::Command);
}

void HostaroLink::logon(std::string_view password) {
    std::string upper(password); // a copy: the session's own field stays as typed
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Privilege drops to 0 before any answer, so a refused or failed logon leaves none.
    privilege_ = 0;
    begin(Op::Logon, PacketType::Logon, textData(upper));
}

void HostaroLink::command(PacketType type, std::vector<std::uint8_t> data) {
    begin(Op::Command, type, std::move(data));
}

void HostaroLink::putFile(std::vector<std::uint8_t> putData, BlockSource& source) {
    // Only a pointer is kept: source must stay alive until the operation is Done, as blocks are
    // read from it as each ACK arrives; the same holds for the sink of a get.
    source_ = &source;
    begin(Op::Put, PacketType::PutFile, std::move(putData));
}

void HostaroLink::getFile(std::vector<std::uint8_t> getData, BlockSink& sink) {
    sink_ = &sink;
    begin(Op::Get, PacketType::GetFile, std::move(getData));
}

// ---------------------------------------------------------------------------------------
// Output

void HostaroLink::send(std::vector<std::uint8_t> packet) {
    // Starting a packet drops any half-read incoming packet; lastSent_ keeps the whole packet for
    // resend, appended after control bytes already queued.
    reader_.reset();
    lastSent_ = packet;
    out_.insert(out_.end(), packet.begin(), packet.end());
}

void HostaroLink::sendControl(std::uint8_t byte) {
    // Control bytes are not stored in lastSent_, so a resend never repeats them.
    out_.push_back(byte);
}

void HostaroLink::resend() {
    // Pending line output and queued control bytes are thrown away and the last packet goes out
    // again from its first byte.
    line_.discardOutput();
    out_ = lastSent_;
    outAt_ = 0;
}

base::Step HostaroLink::pump() {
    bool wrote = false;
    while (outAt_ < out_.size() && line_.room() > 0) {
        const std::size_t n =
            line_.write({out_.data() + outAt_, std::min(out_.size() - outAt_, line_.room())});
        // A write of zero bytes ends the loop rather than spinning.
        if (n == 0) break;
        outAt_ += n;
        wrote = true;
    }
    if (outAt_ == out_.size()) {
        out_.clear();
        outAt_ = 0;
    }
    if (wrote) return base::Step::Busy;
    // Done only once the operation has finished and its last ACK or CAN has left; otherwise Idle.
    return phase_ == Phase::Done && out_.empty() ? base::Step::Done : base::Step::Idle;
}

// ---------------------------------------------------------------------------------------
// Waiting

void HostaroLink::awaitAck(Stage stage) {
    phase_ = Phase::AwaitAck;
    stage_ = stage;
    retries_ = 0;
    ticksLeft_ = ackTicks();
}

void HostaroLink::awaitPacket() {
    phase_ = Phase::AwaitPacket;
    retries_ = 0;
    ticksLeft_ = packetTicks();
    reader_.reset();
}

void HostaroLink::finish(int result) {
    // Data of a get already received is kept for a later resume, unless writing failed.
    if (op_ == Op::Get && result != kOk && result != base::msg::DiskFull) flushBuffer();
    // On success onData has already flushed, and after DiskFull the write has already failed.
    result_ = result;
    phase_ = Phase::Done;
}

void HostaroLink::interrupt(Interrupt what) {
    interrupt_ = what;
    // The interrupt is recorded even when idle, but begin clears it.
    if (!busy()) return;
    if (what == Interrupt::CarrierLost) {
        out_.clear();
        outAt_ = 0;
        finish(kCarrierLost);
    } else if (phase_ == Phase::AwaitPacket || phase_ == Phase::NakWait) {
        cancelNow(); // a packet being waited for: stop now rather than at its end
    }
}

void HostaroLink::cancelNow() {
    reader_.reset();
    line_.discardOutput();
    out_.clear();
    outAt_ = 0;
    sendControl(kCan);
    // What the remote had on its way is let through before the next command, so none of
    // it can pass for that command's ACK.
    draining_ = true;
    phase_ = Phase::Silence;
    silentTicks_ = 0;
    silenceTicks_ = 0;
}

void HostaroLink::userCancelled() {
    // A put not already aborting sends an abort packet that tells the remote whether to keep its
    // partial file; anything else ends with kUserCancelled at once.
    if (op_ == Op::Put && stage_ != Stage::PutAbort)
        startPutAbort();
    else
        finish(kUserCancelled);
}

bool HostaroLink::cancelRequested() const {
    return interrupt_ == Interrupt::CancelDiscard || interrupt_ == Interrupt::CancelKeep;
}

void HostaroLink::tick() {
    if (!busy()) return;
    switch (phase_) {
    case Phase::AwaitAck:
        // A time-out counts as an error and resends the last packet until maxAckRetries gives
        // kNoAcknowledge.
        if (--ticksLeft_ > 0) return;
        ++progress_.errorCount;
        if (++retries_ >= maxAckRetries()) return finish(kNoAcknowledge);
        resend();
        ticksLeft_ = ackTicks();
        return;
    case Phase::AwaitPacket:
        if (--ticksLeft_ > 0) return;
        ++progress_.errorCount;
        if (++retries_ >= kMaxReceiveRetries) return finish(kTimedOut);
        reader_.reset();
        sendControl(kNak);
        ticksLeft_ = packetTicks();
        return;
    case Phase::Silence:
        // silentTicks_ restarts on each byte received and silenceTicks_ never does, so silence
        // ends after 2 quiet ticks, or after 2 plus the block time in ticks on a line that keeps
        // chattering: 4 ticks at index 9.
        ++silentTicks_;
        ++silenceTicks_;
        if (silentTicks_ >= kSilenceTicks ||
            silenceTicks_ >= kSilenceTicks + ticksFor(blockTime(opts_.baudIndex)))
            endSilence();
        return;
    case Phase::NakWait:
        if (++silentTicks_ < kNakWaitTicks) return;
        silentTicks_ = 0;
        if (naks_ < kMaxRecoveryNaks) {
            ++naks_;
            ++progress_.errorCount;
            sendControl(kNak);
        } else {
            // From here on only receive time-outs, not further NAKs, can end the wait.
            phase_ = Phase::AwaitPacket; // the receive time-outs take over
            ticksLeft_ = packetTicks();
        }
        return;
    case Phase::Idle:
    case Phase::Done: return;
    }
}

// ---------------------------------------------------------------------------------------
// Input

std::size_t HostaroLink::feed(std::span<const std::uint8_t> bytes) {
    // Every byte is reported as taken; after a bad packet dropRest_ makes the rest of this chunk
    // be ignored.
    dropRest_ = false;
    for (const std::uint8_t b : bytes) {
        if (!busy() || dropRest_) break;
        switch (phase_) {
        case Phase::AwaitAck: takeAckByte(b); break;
        case Phase::AwaitPacket: onPacketEvent(reader_.take(b)); break;
        case Phase::Silence: silentTicks_ = 0; break; // flushed; the quiet time restarts
        case Phase::NakWait:
            // A byte after a NAK means the remote is sending again: a fresh packet wait starts and
            // the byte is read as its first.
            phase_ = Phase::AwaitPacket;
            ticksLeft_ = packetTicks();
            onPacketEvent(reader_.take(b));
            break;
        case Phase::Idle:
        case Phase::Done: break;
        }
    }
    return bytes.size();
}

void HostaroLink::takeAckByte(std::uint8_t b) {
    if (b == kAck) return acknowledged();
    if (b == kCan) return remoteCancelled();
    if (b != kNak) return; // line noise between packets
    // A NAK is handled like a time-out: counted, and the last packet resent until the retry limit.
    ++progress_.errorCount;
    if (++retries_ >= maxAckRetries()) return finish(kNoAcknowledge);
    resend();
    ticksLeft_ = ackTicks();
}

void HostaroLink::acknowledged() {
    switch (stage_) {
    case Stage::Command:
        // A cancel recorded during the wait is acted on now that the remote has answered; for a
        // put this sends the abort packet.
        if (cancelRequested()) return userCancelled();
        expected_ = 0;
        return awaitPacket();
    // The error report arrives as a packet numbered 0.
    case Stage::ErrorRequest: expected_ = 0; return awaitPacket();
    case Stage::PutData:
        ++putBlock_;
        ++progress_.blockCount;
        // Each full block adds kMaxData; the last adds only its own size.
        progress_.bytesDone += kMaxData;
        if (cancelRequested()) return userCancelled();
        return sendNextBlock();
    case Stage::PutLast:
        ++progress_.blockCount;
        progress_.bytesDone += lastSize_;
        if (cancelRequested()) return userCancelled();
        return finish(kOk);
    // A put aborted because reading failed ends with ReadError rather than a cancel.
    case Stage::PutAbort: return finish(readError_ ? base::msg::ReadError : kUserCancelled);
    case Stage::GetData: return; // no packet of ours is waiting in this stage
    }
}

void HostaroLink::remoteCancelled() {
    // A CAN while blocks of a put await their ACK is answered with an error request; any other CAN
    // ends the operation.
    const bool putting = op_ == Op::Put && (stage_ == Stage::PutData || stage_ == Stage::PutLast);
    if (!putting) return finish(kRemoteCancelled);
    requestError(); // the remote stopped the put: its reason is an error report
}

void HostaroLink::requestError() {
    expected_ = 0;
    send(encodePacket(PacketType::ErrorReport, 0, {}));
    awaitAck(Stage::ErrorRequest);
}

void HostaroLink::onPacketEvent(PacketReader::Event ev) {
    if (ev == PacketReader::Event::Bad) return badPacket();
    if (ev == PacketReader::Event::Complete) onPacket(reader_.packet());
}

void HostaroLink::badPacket() {
    ++progress_.errorCount;
    reader_.reset();
    line_.discardOutput();
    out_.clear();
    outAt_ = 0;
    dropRest_ = true;
    phase_ = Phase::Silence;
    silentTicks_ = 0;
    silenceTicks_ = 0;
}

void HostaroLink::endSilence() {
    if (draining_) {
        draining_ = false;
        return userCancelled();
    }
    if (cancelRequested()) return cancelNow();
    naks_ = 1;
    ++progress_.errorCount;
    sendControl(kNak);
    phase_ = Phase::NakWait;
    silentTicks_ = 0;
}

void HostaroLink::onPacket(const Packet& p) {
    if (p.block != expected_) {
        // Block numbers are 16-bit, so with expected_ at 0 the previous block is 65535. Only a
        // repeat is re-acknowledged; any other wrong number ends with kBadBlockNumber.
        if (p.block == static_cast<std::uint16_t>(expected_ - 1)) {
            sendControl(kAck); // our ACK was lost: the remote sent it again
            return;
        }
        sendControl(kCan);
        return finish(kBadBlockNumber);
    }
    const auto type = static_cast<PacketType>(p.type);
    if (type == PacketType::ErrorPending) {
        // An error announcement is acknowledged and the report itself is requested.
        sendControl(kAck);
        return requestError();
    }
    // While a report is awaited any packet counts as one; a packet with no data gives code 0.
    if (type == PacketType::ErrorReport || stage_ == Stage::ErrorRequest) {
        sendControl(kAck);
        const bool coded = type == PacketType::ErrorReport && !p.data.empty();
        return finish(remoteErrorResult(coded ? static_cast<std::int8_t>(p.data[0]) : 0));
    }
    ++expected_;
    if (stage_ == Stage::GetData) return onData(p);
    reply_ = p;
    // Reply data of all packets of one operation is gathered, capped at kTransferBuffer bytes in
    // total; bytes past the cap are dropped.
    const std::size_t room = kTransferBuffer - std::min(collected_.size(), kTransferBuffer);
    collected_.insert(collected_.end(), p.data.begin(),
                      p.data.begin() + static_cast<std::ptrdiff_t>(std::min(room, p.data.size())));
    sendControl(kAck);
    afterReply(p);
}

void HostaroLink::afterReply(const Packet& p) {
    switch (op_) {
    case Op::Logon:
        if (p.type == kLogonRefused) return finish(kPasswordIncorrect);
        if (p.type < kLogonLevel1 || p.type > kLogonLevel3) return finish(kTimedOut);
        // The privilege is the reply type's distance from kLogonRefused; types outside the three
        // logon levels end as kTimedOut.
        privilege_ = p.type - kLogonRefused;
        return finish(kOk);
    // The reply to the put request is the go-ahead, and blocks are numbered from 0.
    case Op::Put: putBlock_ = 0; return sendNextBlock();
    case Op::Get:
        collected_.clear(); // the go-ahead's data is not part of the file
        stage_ = Stage::GetData;
        return awaitPacket();
    case Op::Command:
        // A DataBlock reply means more reply packets follow, with expected_ counting on.
        if (p.type == static_cast<std::uint8_t>(PacketType::DataBlock)) return awaitPacket();
        return finish(kOk);
    case Op::None: return;
    }
}

void HostaroLink::onData(const Packet& p) {
    const bool last = p.type == static_cast<std::uint8_t>(PacketType::LastBlock);
    // Written out whenever the next block would not fit, so no append overruns the buffer.
    bool ok = collected_.size() + p.data.size() <= kTransferBuffer || flushBuffer();
    if (ok) collected_.insert(collected_.end(), p.data.begin(), p.data.end());
    // The last block is written out at once, so a get that ends with kOk has all its data in the
    // sink.
    if (ok && last) ok = flushBuffer();
    if (!ok) {
        sendControl(kCan); // the remote must not believe the copy went through
        return finish(base::msg::DiskFull);
    }
    progress_.bytesDone += p.data.size();
    ++progress_.blockCount;
    sendControl(kAck);
    if (last) return finish(kOk);
    // Each good block renews the time-out and retry count while staying in AwaitPacket.
    ticksLeft_ = packetTicks();
    retries_ = 0;
}

bool HostaroLink::flushBuffer() {
    // With nothing collected or no sink there is nothing to write; the buffer is cleared even when
    // the write fails.
    if (collected_.empty() || sink_ == nullptr) return true;
    const bool ok = sink_->write(collected_);
    collected_.clear();
    return ok;
}

void HostaroLink::sendNextBlock() {
    std::array<std::uint8_t, kMaxData> buf{};
    const auto n = source_->read(buf);
    if (!n) {
        readError_ = true; // the remote is told to drop what it has
        return startPutAbort();
    }
    lastSize_ = *n;
    // Anything shorter than kMaxData goes as LastBlock, even zero bytes, so a file of exactly two
    // full blocks ends with an empty third block.
    const bool full = *n == kMaxData;
    send(encodePacket(full ? PacketType::DataBlock : PacketType::LastBlock, putBlock_,
                      {buf.data(), *n}));
    awaitAck(full ? Stage::PutData : Stage::PutLast);
}

void HostaroLink::startPutAbort() {
    // CancelKeep sends "1"; a read error or a discarding cancel sends "0".
    const char* how = interrupt_ == Interrupt::CancelKeep ? "1" : "0";
    send(encodePacket(PacketType::AbortTransfer, putBlock_, textData(how)));
    awaitAck(Stage::PutAbort);
}

} // namespace telvora::pctopc
