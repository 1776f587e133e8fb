// The software modem as a serial port: what the program writes goes to the modem's
// command side, what the modem says is read back, DCD is the modem's carrier. Time in
// the modem follows a millisecond clock (the steady clock, or one a test turns by hand),
// caught up on every call. It has no descriptor: the tick reads it.
#pragma once
#include "comm/modem_sim/hayes_modem.h"
#include "platform/port_factory.h"
#include "platform/serial_port.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telvora::comm::modem {

class ModemPort : public platform::SerialPort {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds
    explicit ModemPort(std::string name, platform::LineSettings settings, Clock clock = {});

    HayesModem& modem() { return modem_; }

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override;
    bool configure(const platform::LineSettings& s) override;
    platform::LineSettings settings() const override { return settings_; }
    std::size_t pendingIn() const override;
    std::size_t pendingOut() const override { return 0; }
    void flushIn() override;
    void flushOut() override {}
    void setBreak(bool) override {}
    platform::ModemLines modemLines() const override;
    std::string name() const override { return name_; }

    // Most bytes held for the program to read; past it the modem's output is dropped,
    // as a real port's receive buffer would overrun.
    static constexpr std::size_t kMaxHeld = 64 * 1024;

private:
    void catchUp() const;

    std::string name_;
    platform::LineSettings settings_;
    Clock clock_;
    mutable HayesModem modem_;
    mutable std::vector<std::uint8_t> held_;
    mutable std::int64_t lastMs_ = 0;
};

// Opens "modem:..." as the software modem (what follows the colon is kept for options
// such as a phone book) and hands every other device to `next`.
platform::PortOpener WithModemPorts(platform::PortOpener next);
inline constexpr const char* kModemPrefix = "modem:";

} // namespace telvora::comm::modem
