// An in-memory serial line for tests: two connected SerialPort ends, A and B. What one end
// writes the other reads. The test keeps the MemoryLine and may hand the ends to the code
// under test; through the line it sets each end's modem lines (carrier...), limits how much
// can be in flight per direction (so writes come back short), injects line errors, and sees
// breaks. Safe to use from two threads (one per end).
#pragma once
#include "platform/serial_port.h"

#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>

namespace telvora::platform {

class MemoryLine : public std::enable_shared_from_this<MemoryLine> {
public:
    enum Side { A = 0, B = 1 };
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    // transmitCapacity bounds the bytes in flight in each direction (written, not yet read).
    static std::shared_ptr<MemoryLine> create(std::size_t transmitCapacity = kUnlimited);

    // A port for one end. Each end may be taken more than once; all share the queues.
    std::unique_ptr<SerialPort> end(Side side, std::string name = {});

    void setTransmitCapacity(std::size_t bytes);
    // The modem lines `side` reads from its port. Default: everything up but ring.
    void setModemLines(Side side, const ModemLines& lines);
    void setCarrier(Side side, bool dcd);
    // Error bits `side` gets from its next takeErrors().
    void injectErrors(Side side, std::uint16_t bits);
    // Makes the next configure() on `side` fail (as a device refusing the settings would).
    void refuseConfigure(Side side, bool refuse);
    // True while `side` holds a break on the line.
    bool breakOn(Side side) const;
    // Bytes in flight from `side` to the other end.
    std::size_t inFlight(Side side) const;

private:
    class End;
    struct EndState {
        std::deque<std::uint8_t> toPeer; // written by this end, not yet read by the peer
        LineSettings settings;
        ModemLines lines{true, true, true, false, true, true};
        std::uint16_t errors = 0;
        bool breakOn = false;
        bool refuseConfigure = false;
    };
    explicit MemoryLine(std::size_t capacity) : capacity_(capacity) {}

    mutable std::mutex mutex_;
    std::size_t capacity_;
    EndState ends_[2];
};

} // namespace telvora::platform
