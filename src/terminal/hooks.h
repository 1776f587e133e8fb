// The sinks the receive path and the emulations talk through. Each is optional; the
// owners (line monitor, transfers, capture, macro interpreter, printer) implement them.
#pragma once
#include <cstdint>
#include <span>

namespace telvora::terminal {

// Sees bytes in stream order and cannot change them: the line monitor, capture, the wait
// matcher of a macro that waits for text.
class ByteObserver {
public:
    virtual ~ByteObserver() = default;
    virtual void observe(std::span<const std::uint8_t> bytes) = 0;
};

// A file-transfer auto-start detector sees each received byte before capture and display.
enum class AutoStartAction : std::uint8_t {
    Pass,    // the byte goes on to capture and display
    Consume, // the byte is taken here (answered, or arming a check)
    Claim,   // a transfer starts: the rest of the stream belongs to it
};
struct AutoStartVerdict {
    AutoStartAction action = AutoStartAction::Pass;
    int eraseColumns = 0; // on Claim: cells of the already shown header to blank
};
class AutoStartDetector {
public:
    virtual ~AutoStartDetector() = default;
    virtual AutoStartVerdict see(std::uint8_t byte) = 0;
    virtual void reset() {}
    // How many leading bytes would each pass and leave the detector as it is: the receive
    // path skips them without a call per byte (text floods are almost all such bytes).
    virtual std::size_t quietRun(std::span<const std::uint8_t> bytes) const {
        (void)bytes;
        return 0;
    }
};

// Answers to the host (device attributes, status and cursor reports, answerback). The
// implementation queues them; nothing here waits for the line.
class ReplySink {
public:
    virtual ~ReplySink() = default;
    virtual void reply(std::span<const std::uint8_t> bytes) = 0;
};

// What the emulations ask of the rest of the program.
class TerminalEvents {
public:
    virtual ~TerminalEvents() = default;
    virtual void beep() {}
    // CSI 5 i / CSI 4 i: the printer toggle on or off.
    virtual void printerEcho(bool on) { (void)on; }
    // The cursor left `line` by a new line (printer echo prints it, the recorder notes it).
    virtual void lineEnded(int line) { (void)line; }
};

} // namespace telvora::terminal
