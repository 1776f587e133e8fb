// Port settings from the session record.
#include "comm/port_config.h"

#include "session/session_limits.h"

namespace telvora::comm {

using session::PortSettingsBlock;
using session::SessionRecord;

std::uint32_t SpeedOf(int baudIndex) {
    // Indexes 0..9 read kSpeeds. Any other index, negative ones included, gives 2400; for example,
    // 12 gives 2400.
    return baudIndex >= 0 && baudIndex < 10 ? kSpeeds[static_cast<std::size_t>(baudIndex)] : 2400;
}

std::uint32_t TransferEstimateMs(int baudIndex) {
    // An out-of-range index takes entry 3, the 4270 ms figure for 2400.
    return baudIndex >= 0 && baudIndex < 10
               ? kTransferEstimateMs[static_cast<std::size_t>(baudIndex)]
               : kTransferEstimateMs[3];
}

std::uint32_t QueueSize(const SessionRecord& r) {
    // The record's buffer-size index picks a kQueueSizes entry directly; for example, 2 gives
    // 8000.
    return kQueueSizes[static_cast<std::size_t>(session::CommBufferSize(r))];
}

std::string PortName(int portIndex) {
    // An index outside 0..kPortCount-1 becomes 3. So 0 gives "COM1", and -1 gives "COM4".
    const int p = portIndex >= 0 && portIndex < session::kPortCount ? portIndex : 3;
    return "COM" + std::to_string(p + 1);
}

// Only flags1's CTS-output bit and flags2's XON-output bit decide the result; the RTS-flow and
// XON-input bits are not looked at.
Handshake ClassifyHandshake(const PortSettingsBlock& b) {
    const bool cts = (b.flags1 & session::kOutxCtsFlow) != 0;
    const bool xon = (b.flags2 & session::kOutX) != 0;
    if (cts && xon) return Handshake::Both;
    if (cts) return Handshake::Hardware;
    if (xon) return Handshake::Software;
    return Handshake::None;
}

// Every bit that is not a handshake bit is kept. Hardware sets CTS output and RTS flow, software
// sets both XON/XOFF directions, Both sets all four, and None clears them.
void ApplyHandshake(PortSettingsBlock& b, Handshake h) {
    const bool hardware = h == Handshake::Both || h == Handshake::Hardware;
    const bool software = h == Handshake::Both || h == Handshake::Software;
    b.flags1 = static_cast<std::uint8_t>(hardware ? b.flags1 | session::kOutxCtsFlow
                                                  : b.flags1 & ~session::kOutxCtsFlow);
    const std::uint8_t f2 = session::kRtsFlow | session::kOutX | session::kInX;
    const std::uint8_t on = static_cast<std::uint8_t>(
        (hardware ? session::kRtsFlow : 0) | (software ? session::kOutX | session::kInX : 0));
    // The three flags2 handshake bits are cleared first, then the wanted ones are ORed back in.
    b.flags2 = static_cast<std::uint8_t>((b.flags2 & ~f2) | on);
}

const PortSettingsBlock& PrepareBlockForOpen(SessionRecord& r) {
    PortSettingsBlock& b = session::PortBlock(r);
    const int index = session::BaudIndex(r);
    // Indexes 7..9 store 19200 in the block. A negative index gets 2400 through SpeedOf.
    b.baudRate = static_cast<std::uint16_t>(index > 6 ? 19200 : SpeedOf(index));
    // A PC-to-PC session clears every flow bit. Otherwise, if CTS or XON output is on, both limits
    // become a tenth of the queue; for example, a queue of 8000 gives 800.
    if (session::SessionTypeOf(r) == session::kPcToPcSession) {
        b.flags1 = static_cast<std::uint8_t>(b.flags1 & ~session::kOutxCtsFlow);
        b.flags2 = static_cast<std::uint8_t>(b.flags2 &
                                             ~(session::kInX | session::kRtsFlow | session::kOutX));
    } else if ((b.flags1 & session::kOutxCtsFlow) || (b.flags2 & session::kOutX)) {
        b.xonLim = b.xoffLim = FlowLimit(QueueSize(r));
    }
    // This applies to every session type, after the flow handling.
    b.flags1 = static_cast<std::uint8_t>(b.flags1 | session::kBinary | session::kParityCheck);
    b.flags2 = static_cast<std::uint8_t>(b.flags2 & ~session::kPeCharOn);
    b.peChar = 0;
    return b;
}

void AdjustForWordLength(SessionRecord& r) {
    // Nothing changes at 8 bits or more. The two flags are only ever set here, never cleared.
    if (session::PortBlock(r).byteSize >= 8) return;
    r.captureFilter[32] = 1;
    r.noGraphicChars = 1;
}

platform::TerminalIdentity TerminalIdentityFor(const SessionRecord& r) {
    // By the record's emulation numbers: Ansi, Ansi-BBS, None, Vidtex, VT-102, VT-52.
    static constexpr std::array<const char*, session::kEmulationCount> kTypes{
        "ansi", "ansi", "dumb", "dumb", "vt102", "vt52"};
    platform::TerminalIdentity t;
    // The emulation number indexes the table directly, so it must be below kEmulationCount.
    t.type = kTypes[static_cast<std::size_t>(session::Emulation(r))];
    t.rows = 24;
    t.columns = r.columns132 ? 132 : 80; // as wide as the screen the terminal makes
    t.utf8 = session::Utf8Session(r);
    return t;
}

// Unlike PrepareBlockForOpen, the speed here is the full table value, so index 9 gives 115200. A
// byteSize of 9 gives 8 data bits. A PC-to-PC session has flow control off whatever its bits say.
// DTR and RTS are on unless their disable bits are set.
platform::LineSettings LineSettingsFor(const SessionRecord& r) {
    const PortSettingsBlock& b = session::PortBlock(r);
    platform::LineSettings s;
    s.baud = SpeedOf(session::BaudIndex(r));
    s.dataBits = b.byteSize >= 5 && b.byteSize <= 8 ? b.byteSize : 8;
    s.parity = b.parity <= 4 ? static_cast<platform::Parity>(b.parity) : platform::Parity::None;
    s.stopBits =
        b.stopBits <= 2 ? static_cast<platform::StopBits>(b.stopBits) : platform::StopBits::One;
    const bool pcToPc = session::SessionTypeOf(r) == session::kPcToPcSession;
    s.rtsCts = !pcToPc && (b.flags1 & session::kOutxCtsFlow) != 0;
    s.xonXoffOut = !pcToPc && (b.flags2 & session::kOutX) != 0;
    s.xonXoffIn = !pcToPc && (b.flags2 & session::kInX) != 0;
    s.dtr = (b.flags1 & session::kDtrDisable) == 0;
    s.rts = (b.flags1 & session::kRtsDisable) == 0;
    s.terminal = TerminalIdentityFor(r);
    return s;
}

} // namespace telvora::comm
