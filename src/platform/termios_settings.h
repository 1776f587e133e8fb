// Translation of LineSettings to and from a termios record: speed constants, character
// size, parity (mark and space through CMSPAR), stop bits, RTS/CTS and XON/XOFF; and the
// raw mode a serial line needs (no echo, no line editing, no byte translation).
#pragma once
#include "platform/serial_port.h"

#include <cstdint>
#include <optional>
#include <termios.h>

namespace telvora::platform {

// The termios speed constant for bits per second, or nothing for a non-standard speed.
std::optional<speed_t> speedConstant(std::uint32_t baud);
// Bits per second for a termios speed constant (0 when unknown).
std::uint32_t speedValue(speed_t constant);

// Raw mode: bytes pass unchanged both ways; reads never wait for a line; breaks are not
// turned into bytes (they are counted as line errors); carrier is watched by us, not by
// the tty (CLOCAL), and closing drops DTR (HUPCL).
void makeRaw(termios& t);

// Sets speed, framing and flow control. Returns false (t unchanged) for a zero speed or
// data bits outside 5..8. A speed without a termios constant leaves the record's speed
// as it was: the port sets it by number (exact_speed.h).
bool applyLineSettings(termios& t, const LineSettings& s);

// Only the framing part (speed, size, parity, stop bits, RTS/CTS): used on the master of
// a pseudo-terminal, whose termios belongs to the program on the other side.
bool applyFraming(termios& t, const LineSettings& s);

// The modem-control bits (TIOCM_DTR, TIOCM_RTS) to raise and to lower for the settings.
struct ModemControl {
    int raise = 0;
    int lower = 0;
};
ModemControl modemControlFor(const LineSettings& s);

// Reads the settings back out of a termios record.
LineSettings lineSettingsOf(const termios& t);

} // namespace telvora::platform
