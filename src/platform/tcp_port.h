// A TCP connection as a serial line: bytes both ways as they are, the carrier up while the
// connection is being made or is open, down once it failed or the peer closed it.
//
// Opening never waits for the network's answer: the connect runs non-blocking and is
// moved on by every later call. An address that refuses at once (a closed port on this
// machine) is reported by the open itself, and the next address of the name is tried.
// Name resolution uses getaddrinfo, which blocks: immediate for numeric addresses and
// names from /etc/hosts, bounded by the resolver's own time-outs otherwise.
#pragma once
#include "platform/open_result.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::platform {

struct HostPort {
    std::string host; // without the brackets of "[::1]"
    std::string port; // digits
};

// "HOST:PORT", "[V6ADDRESS]:PORT", or HOST alone when defaultPort is given (1..65535; an
// IPv6 address without brackets then has no port, and without a default its last part is);
// nothing when the text is no such thing or the port is out of range.
std::optional<HostPort> ParseHostPort(std::string_view text, int defaultPort = 0);

class TcpPort : public SerialPort {
public:
    // Longest a connect may stay unanswered before the carrier drops.
    static constexpr std::chrono::seconds kConnectLimit{30};

    // `target` as ParseHostPort reads it; `name` is the port's name for messages.
    static OpenResult open(std::string_view target, std::string name, int defaultPort = 0);

    ~TcpPort() override;
    TcpPort(const TcpPort&) = delete;
    TcpPort& operator=(const TcpPort&) = delete;

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override;
    bool configure(const LineSettings& s) override;
    LineSettings settings() const override { return settings_; }
    std::size_t pendingIn() const override;
    std::size_t pendingOut() const override;
    // Drops what has arrived (read through this port, so a protocol on top stays in step).
    void flushIn() override;
    void flushOut() override {}
    void setBreak(bool) override {}
    ModemLines modemLines() const override;
    int fd() const override { return fd_; }
    std::string name() const override { return name_; }

    bool connected() const;
    // Why the connection ended or could not be made; empty while it is fine.
    const std::string& failure() const { return failure_; }

protected:
    TcpPort(int fd, std::string name, bool connecting);
    // Resolves `target` and starts a non-blocking connect: the socket, or -1 and `error`.
    static int startConnect(std::string_view target, int defaultPort, const std::string& name,
                            bool& inProgress, OpenError& error);
    // The socket itself, for a protocol on top: what the kernel takes or has.
    std::size_t receive(std::span<std::uint8_t> buf);
    std::size_t transmit(std::span<const std::uint8_t> data);
    LineSettings settings_;

private:
    enum class Phase : std::uint8_t { Connecting, Open, Closed };
    // Moves a connect in progress on; true once open.
    bool ready() const;
    void fail(int err) const;

    int fd_;
    std::string name_;
    mutable Phase phase_;
    mutable std::string failure_;
    mutable int quietEnd_ = -1;
    std::chrono::steady_clock::time_point connectDeadline_;
};

} // namespace telvora::platform
