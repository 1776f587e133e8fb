// The road of every received byte, in this order: auto-start detectors, capture, display
// filter, the wait matcher of a macro, then the terminal (emulation or plain output). The
// line monitor sees the bytes on the line itself (comm::Line). Playback skips the detectors
// and sends no answers; so does text that did not come from the receive service.
#pragma once
#include "terminal/hooks.h"
#include "terminal/terminal.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace telvora::terminal {

// Bytes hidden from the display: bit 7 cleared (7-bit display), control bytes dropped.
struct DisplayFilter {
    bool clearBit7 = false;
    std::array<bool, 32> drop{};
    bool active() const;
    static DisplayFilter fromSettings(const TerminalSettings& s);
};

class ReceivePath {
public:
    explicit ReceivePath(Terminal& terminal) : terminal_(terminal) {}

    void addAutoStart(AutoStartDetector* d) { detectors_.push_back(d); }
    void removeAutoStart(AutoStartDetector* d);
    void setCapture(ByteObserver* o) { capture_ = o; }
    ByteObserver* capture() const { return capture_; }
    void setMacroWait(ByteObserver* o) { macroWait_ = o; }
    void setFilter(const DisplayFilter& f) { filter_ = f; }
    void setPlayback(bool on);

    struct Result {
        std::size_t consumed = 0; // bytes taken, the claiming byte included
        bool claimed = false;     // a detector claimed the stream after `consumed` bytes
    };
    Result feed(std::span<const std::uint8_t> bytes);
    // Text that did not come from the receive service: the session's local echo, a macro's
    // PRINT(, what the host sends while an ASCII send holds the line. Capture, the display
    // filter and a waiting macro see it as they see received text; the detectors do not,
    // and nothing in it is answered.
    void acceptLocal(std::span<const std::uint8_t> bytes);

    Terminal& terminal() { return terminal_; }

private:
    // Index of the first byte a detector does not pass, or bytes.size().
    std::size_t scanDetectors(std::span<const std::uint8_t> bytes, AutoStartVerdict& verdict);
    void display(std::span<const std::uint8_t> bytes, bool local = false);
    void deliver(std::span<const std::uint8_t> bytes, bool local);

    Terminal& terminal_;
    std::vector<AutoStartDetector*> detectors_;
    ByteObserver* capture_ = nullptr;
    ByteObserver* macroWait_ = nullptr;
    DisplayFilter filter_;
    bool playback_ = false;
};

} // namespace telvora::terminal
