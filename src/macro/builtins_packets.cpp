// Framed packets over the line from a macro, with the PC-to-PC link's packet layer:
// PKTIME(, TXPKT(, TXPKTSTAT? and RXPKT(. The channel holds the received stream while it
// is open, so the terminal does not eat the replies. Macro packets carry at most 255
// bytes: a longer one from the line is a bad packet and TXPKT('s length is clamped.
#include "macro/interpreter.h"
#include "macro/program_builtins.h"

#include <algorithm>
#include <chrono>

namespace telvora::macro {

namespace {

using R = StepResult;

constexpr std::size_t kMacroPacketData = 255;
constexpr int kSends = 3; // the first send and two repeats
// Bytes one poll looks at: a whole packet of the largest size the reader takes, and more.
constexpr int kPollBudget = 2 * int(pctopc::kMaxData + pctopc::kFraming);

enum TxStatus { Waiting = 0, Acknowledged = 1, Failed = 2, Refused = 3 };
enum RxResult { Nothing = 0, Received = 1, TimedOut = 2, Rejected = 3 };

void sendByte(MacroProgram& p, std::uint8_t b) {
    p.send(std::span<const std::uint8_t>(&b, 1));
}

} // namespace

std::uint64_t ProgramBuiltins::now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    return std::uint64_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ProgramBuiltins::registerPackets(Builtins& b) {
    b.set(Op::PkTime, [this](BuiltinCall& c) {
        if (!program_) return R::Next;
        if (c.intArg(0) == 0) {
            packets_ = PacketChannel{};
            holdReceived();
            return R::Next;
        }
        packets_.open = true;
        packets_.ackMs = std::uint32_t(std::max(c.intArg(0), 1));
        packets_.receiveMs = std::uint32_t(std::max(c.intArg(1), 0));
        packets_.lastActivity = now();
        holdReceived();
        c.setResult(1);
        return R::Next;
    });
    b.set(Op::TxPkt, [this](BuiltinCall& c) { return transmitPacket(c); });
    b.set(Op::TxPktStatQ, [this](BuiltinCall& c) {
        c.setResult(packetStatus());
        return R::Next;
    });
    b.set(Op::RxPkt, [this](BuiltinCall& c) {
        c.setResult(receivePacket(c));
        return R::Next;
    });
}

StepResult ProgramBuiltins::transmitPacket(BuiltinCall& c) {
    if (!program_ || !program_->lineOpen() || !packets_.open || !program_->sessionStarted())
        return R::Next;
    const std::string_view data = c.stringArg(2);
    const std::size_t n = std::min<std::size_t>(
        {std::size_t(std::max(c.intArg(1), 0)), data.size(), kMacroPacketData});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    program_->flushLine();
    packets_.reader.reset();
    packets_.lastPacket = pctopc::encodePacket(std::uint8_t(c.intArg(0)), 0, {bytes, n});
    program_->send(packets_.lastPacket);
    packets_.sendsLeft = kSends - 1;
    packets_.lastSend = now();
    packets_.txStatus = Waiting;
    return R::Next;
}

// ACK or CAN answers the packet; a NAK or ack_ms/3 of silence sends it again, up to
// three sends in all.
int ProgramBuiltins::packetStatus() {
    if (!program_ || !program_->lineOpen() || !packets_.open || !program_->sessionStarted())
        return Failed;
    PacketChannel& p = packets_;
    if (p.txStatus != Waiting) return p.txStatus;
    bool resend = false;
    for (int i = 0; i < kPollBudget && p.txStatus == Waiting && !resend; ++i) {
        const std::string got = program_->readHeld(1);
        if (got.empty()) break;
        const auto byte = std::uint8_t(got[0]);
        if (byte == pctopc::kAck) p.txStatus = Acknowledged;
        if (byte == pctopc::kCan) p.txStatus = Refused;
        if (byte == pctopc::kNak) resend = true;
    }
    if (p.txStatus != Waiting) return p.txStatus;
    if (!resend && now() - p.lastSend < p.ackMs / 3) return Waiting;
    if (p.sendsLeft <= 0) {
        program_->flushLine();
        return p.txStatus = Failed;
    }
    --p.sendsLeft;
    program_->send(p.lastPacket);
    p.lastSend = now();
    return Waiting;
}

int ProgramBuiltins::receivePacket(BuiltinCall& c) {
    if (!program_ || !program_->lineOpen() || !packets_.open || !program_->sessionStarted())
        return TimedOut;
    PacketChannel& p = packets_;
    for (int i = 0; i < kPollBudget; ++i) {
        const std::string got = program_->readHeld(1);
        if (got.empty()) break;
        p.lastActivity = now();
        const auto event = p.reader.take(std::uint8_t(got[0]));
        if (event == pctopc::PacketReader::Event::None) continue;
        const pctopc::Packet& pkt = p.reader.packet();
        if (event == pctopc::PacketReader::Event::Bad || pkt.data.size() > kMacroPacketData) {
            p.reader.reset();
            sendByte(*program_, pctopc::kNak); // the other side sends it again
            continue;
        }
        if (pkt.block != 0) {
            sendByte(*program_, pctopc::kCan);
            return Rejected;
        }
        sendByte(*program_, pctopc::kAck);
        c.setIntArg(0, pkt.type);
        c.setIntArg(1, std::int32_t(pkt.data.size()));
        c.setStringArg(
            2, std::string_view(reinterpret_cast<const char*>(pkt.data.data()), pkt.data.size()));
        return Received;
    }
    if (now() - p.lastActivity < p.receiveMs) return Nothing;
    p.reader.reset();
    p.lastActivity = now();
    sendByte(*program_, pctopc::kCan);
    return TimedOut;
}

} // namespace telvora::macro
