// Sending to the line without blocking and without losing bytes: what the port does not
// take now waits here, in order, and goes out on later calls (when the port's descriptor
// is writable, and on every tick).
#pragma once
#include "platform/serial_port.h"

#include <cstdint>
#include <span>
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

} // namespace telvora::comm
