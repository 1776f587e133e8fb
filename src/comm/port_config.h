// From the session record to the line settings of the open port: the speed table, the
// transfer-time estimates, queue sizes, flow-control limits and handshake bits of the
// port settings block (DCB layout), and the mapping to platform::LineSettings.
#pragma once
#include "platform/serial_port.h"
#include "session/session_record.h"

#include <array>
#include <cstdint>
#include <string>

namespace telvora::comm {

// Line speed by baud index 0..9.
inline constexpr std::array<std::uint32_t, 10> kSpeeds{300,  600,   1200,  2400,  4800,
                                                       9600, 19200, 38400, 57600, 115200};
// Milliseconds to move 1024 bytes, by baud index (used by the transfer framework).
inline constexpr std::array<std::uint32_t, 10> kTransferEstimateMs{34150, 17070, 8540, 4270, 2140,
                                                                   1070,  550,   275,  220,  110};
// Receive and transmit queue size by commBufferSize 0..4.
inline constexpr std::array<std::uint32_t, 5> kQueueSizes{2000, 4000, 8000, 12000, 16000};

std::uint32_t SpeedOf(int baudIndex);            // out of range: 2400
std::uint32_t TransferEstimateMs(int baudIndex); // out of range: the 2400 figure
std::uint32_t QueueSize(const session::SessionRecord& r);
// XonLim and XoffLim: one tenth of the queue, so flow control starts early enough.
inline std::uint16_t FlowLimit(std::uint32_t queueSize) {
    return static_cast<std::uint16_t>(queueSize / 10);
}

// "COM1".."COM4" for portIndex 0..3; any other value is COM4.
std::string PortName(int portIndex);

// The handshake the user picks, as four combinations of the block's bits.
enum class Handshake { None, Both, Software, Hardware };
// Classified by the CTS-output and XON-output bits.
Handshake ClassifyHandshake(const session::PortSettingsBlock& b);
void ApplyHandshake(session::PortSettingsBlock& b, Handshake h);

// Prepares the block in force for opening, in the record as the port open always did:
// the speed (the 16-bit field holds 19200 for the faster indexes), flow-control limits,
// binary mode and parity checking on, no parity replacement character; a PC-to-PC
// session has all flow control off. Returns the block.
const session::PortSettingsBlock& PrepareBlockForOpen(session::SessionRecord& r);

// A word length below 8 bits: strip bit 8 before capturing, no graphic characters.
void AdjustForWordLength(session::SessionRecord& r);

// What a far end is told about our terminal: the terminfo name of the session's emulation
// ("vt102", "ansi" for Ansi and Ansi-BBS, "vt52", "dumb" for None and Vidtex), 24 rows
// and the screen's columns.
platform::TerminalIdentity TerminalIdentityFor(const session::SessionRecord& r);

// The settings of the port in force, at the real speed of the baud index (up to 115200),
// with the terminal identity above. Word length, parity and stop bits outside their
// ranges give 8, none and one.
platform::LineSettings LineSettingsFor(const session::SessionRecord& r);

} // namespace telvora::comm
