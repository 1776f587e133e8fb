// The serial line as the core sees it. Implementations: a termios device or pty
// (termios_port.h), a program started on a fresh pty ("exec:COMMAND"), and an in-memory
// pair for tests (memory_line.h). Every call is non-blocking.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace telvora::platform {

enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBits : std::uint8_t { One = 0, OneAndHalf = 1, Two = 2 };

// What a far end that asks is told about the terminal on this side: a program on a pty
// gets TERM, the locale and the window size; a telnet server gets the terminal type and
// the window size (NAWS).
struct TerminalIdentity {
    std::string type = "dumb"; // terminfo name: "vt102", "ansi", "vt52", "dumb"
    int rows = 24;
    int columns = 80;
    bool utf8 = false;
};

struct LineSettings {
    std::uint32_t baud = 2400;
    std::uint8_t dataBits = 8; // 5..8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool rtsCts = false; // hardware flow control both ways
    bool xonXoffOut = false;
    bool xonXoffIn = false;
    // Our output lines while the port is open. A session may hold either low (a modem that
    // must not answer, a board whose reset or boot pin hangs on one); with RTS/CTS the
    // driver owns RTS.
    bool dtr = true;
    bool rts = true;
    TerminalIdentity terminal{}; // not a line setting: told to hosts that ask
};

// Modem status lines as read from the port.
struct ModemLines {
    bool dcd = false; // carrier
    bool cts = false;
    bool dsr = false;
    bool ri = false;
    bool rts = false; // our own output line
    bool dtr = false;
};

// Line errors seen since the last poll (bit values match the line monitor's texts).
enum LineError : std::uint16_t {
    ErrRxOverrun = 1,
    ErrOverrun = 2,
    ErrParity = 4,
    ErrFraming = 8,
    ErrBreak = 16,
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Reads what is pending, at most buf.size() bytes; returns the count (0 = nothing yet).
    virtual std::size_t read(std::span<std::uint8_t> buf) = 0;
    // Writes as much as fits now; returns the count taken (may be less than asked).
    virtual std::size_t write(std::span<const std::uint8_t> data) = 0;

    virtual bool configure(const LineSettings& s) = 0;
    virtual LineSettings settings() const = 0;

    virtual std::size_t pendingIn() const = 0;  // bytes waiting to be read
    virtual std::size_t pendingOut() const = 0; // bytes queued, not yet on the line
    virtual void flushIn() = 0;
    virtual void flushOut() = 0;

    virtual void setBreak(bool on) = 0;
    virtual ModemLines modemLines() const = 0;
    virtual std::uint16_t takeErrors() { return 0; } // LineError bits since the last call
    // Lets output go again after the other side sent XOFF (as if XON had arrived).
    virtual void resumeOutput() {}

    // The device has gone for good: a read or write failed with EIO/ENXIO or end of file,
    // or the descriptor hung up (a USB adapter pulled out, the far side of a pty closed).
    // Nothing more comes or goes; the program treats it as a lost carrier.
    virtual bool lost() const { return false; }

    // Descriptor to watch for readability/writability, or -1 (in-memory lines).
    virtual int fd() const { return -1; }
    // Device name for messages ("/dev/ttyS0", "exec:bash").
    virtual std::string name() const = 0;
};

} // namespace telvora::platform
