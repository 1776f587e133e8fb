// The software modem as a serial port: what the program writes goes to the modem's
// command side, what the modem says is read back, DCD is the modem's carrier. Time in
// the modem follows a millisecond clock (the steady clock, or one a test turns by hand),
// caught up on every call. A call connects to the phone book's remote end for the number;
// the port's descriptor is an epoll set holding that end's, so the remote's bytes are read
// as they come, not on the tick (the modem's own answers are read on the tick).
#pragma once
#include "comm/modem_sim/hayes_modem.h"
#include "comm/modem_sim/phone_book.h"
#include "platform/port_factory.h"
#include "platform/serial_port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telvora::comm::modem {

class ModemPort : public platform::SerialPort {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds
    explicit ModemPort(std::string name, platform::LineSettings settings, Clock clock = {},
                       PhoneBook book = {}, ModemPortOptions options = {});
    ~ModemPort() override;
    ModemPort(const ModemPort&) = delete;
    ModemPort& operator=(const ModemPort&) = delete;

    HayesModem& modem() { return modem_; }

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override;
    bool configure(const platform::LineSettings& s) override;
    platform::LineSettings settings() const override { return settings_; }
    std::size_t pendingIn() const override;
    std::size_t pendingOut() const override { return toRemote_.size(); }
    void flushIn() override;
    void flushOut() override {}
    void setBreak(bool) override {}
    platform::ModemLines modemLines() const override;
    std::string name() const override { return name_; }
    int fd() const override { return epoll_; }
    // The far end of the call now up, or nullptr (none in the book, or no call).
    platform::SerialPort* remote() const { return remote_.get(); }

    // Most bytes held for the program to read; past it the modem's output is dropped,
    // as a real port's receive buffer would overrun.
    static constexpr std::size_t kMaxHeld = 64 * 1024;

private:
    void catchUp() const;
    void callUp(const std::string& number) const;
    void dropRemote() const;
    void pumpRemote() const;
    void watchRemote() const;

    std::string name_;
    platform::LineSettings settings_;
    Clock clock_;
    mutable HayesModem modem_;
    mutable std::vector<std::uint8_t> held_;
    mutable std::int64_t lastMs_ = 0;
    PhoneBook book_;
    ModemPortOptions options_;
    int epoll_ = -1;
    mutable std::unique_ptr<platform::SerialPort> remote_;
    mutable std::vector<std::uint8_t> toRemote_;
    mutable std::optional<std::string> calling_; // a call came up: its number
};

// Opens "modem:OPTIONS" as the software modem with the phone book `book` gives at that
// moment (read afresh at each open) and hands every other device to `next`.
platform::PortOpener WithModemPorts(platform::PortOpener next,
                                    std::function<PhoneBook()> book = {});
inline constexpr const char* kModemPrefix = "modem:";

// The ports the running program opens, whichever way it runs (the window, --run-macro,
// automation): "modem:" is the built-in modem, whose calls go where the [Phone Book] of
// the settings file says (read again at each open); every other kind goes to `next`, at
// the speed the [Port Speeds] section gives for that device, if any (a board's 250000
// or 1500000, which no session's list offers), else the session's.
platform::PortOpener ProgramPortOpener(const std::string& settingsPath,
                                       platform::PortOpener next = platform::openPort);

} // namespace telvora::comm::modem
