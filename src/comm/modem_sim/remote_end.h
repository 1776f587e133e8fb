// The far end of a call the built-in modem places: a program on a pty ("exec:COMMAND",
// split into words, never given to a shell) or a TCP connection ("host:port"). Both are
// serial ports to the modem: bytes both ways, carrier while the far end is there.
#pragma once
#include "platform/open_result.h"

#include <string>

namespace telvora::comm::modem {

platform::OpenResult OpenRemoteEnd(const std::string& target, const platform::LineSettings& s);

// A TCP connection as a port; carrier drops when the peer closes it.
class TcpLink : public platform::SerialPort {
public:
    TcpLink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~TcpLink() override;
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // Connects within a few seconds; the socket is non-blocking afterwards.
    static platform::OpenResult connect(const std::string& hostPort);

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override;
    bool configure(const platform::LineSettings& s) override {
        settings_ = s;
        return true;
    }
    platform::LineSettings settings() const override { return settings_; }
    std::size_t pendingIn() const override { return 0; }
    std::size_t pendingOut() const override { return 0; }
    void flushIn() override {}
    void flushOut() override {}
    void setBreak(bool) override {}
    platform::ModemLines modemLines() const override;
    int fd() const override { return fd_; }
    std::string name() const override { return name_; }

private:
    int fd_;
    std::string name_;
    platform::LineSettings settings_;
    bool closed_ = false;
};

} // namespace telvora::comm::modem
