// Sending to the line without blocking and without losing bytes: what the port does not
// take now waits here, in order, and goes out on later calls (when the port's descriptor
// is writable, and on every tick).
#pragma once
#include "comm/control_notation.h"
#include "platform/serial_port.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace telvora::comm {

class LineSender {
public:
    // Queues data behind what is waiting and writes as much as the port takes.
    void send(platform::SerialPort& port, std::span<const std::uint8_t> data);
    // Writes what is waiting, as much as the port takes.
    void pump(platform::SerialPort& port);

    std::size_t waiting() const { return pending_.size() - head_; }
    bool idle() const { return waiting() == 0; }
    // The port closed: what waits is dropped with it.
    void clear();

private:
    std::vector<std::uint8_t> pending_;
    std::size_t head_ = 0; // first byte not yet written
};

// Expands control notation and sends the result. A break request is returned to the
// caller, who may start it; nothing is sent then.
ExpandedText SendControlText(LineSender& sender, platform::SerialPort& port, std::string_view text);

} // namespace telvora::comm
