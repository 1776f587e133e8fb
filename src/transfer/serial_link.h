// The engines' Link over the program's serial line: writes take what the port takes now,
// room is what the transmit queue can still hold before we call it full.
#pragma once
#include "platform/serial_port.h"
#include "transfer/engine_io.h"

namespace telvora::transfer {

class SerialLink : public base::Link {
public:
    // Bytes we let wait in the port's transmit queue (more would only add latency).
    static constexpr std::size_t kQueueLimit = 16 * 1024;

    explicit SerialLink(platform::SerialPort& port) : port_(port) {}
    std::size_t write(std::span<const std::uint8_t> data) override { return port_.write(data); }
    std::size_t room() const override {
        const std::size_t queued = port_.pendingOut();
        return queued < kQueueLimit ? kQueueLimit - queued : 0;
    }
    std::size_t pending() const override { return port_.pendingOut(); }
    void discardOutput() override { port_.flushOut(); }
    std::uint16_t takeLineErrors() override { return port_.takeErrors(); }

private:
    platform::SerialPort& port_;
};

} // namespace telvora::transfer
