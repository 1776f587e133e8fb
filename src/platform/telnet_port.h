// "telnet:HOST[:PORT]" (port 23 when none is named): a TCP connection that speaks the
// telnet protocol (telnet_codec.h) underneath the data, so the line carries exactly the
// bytes both ends mean. The carrier is the connection. BREAK is sent as IAC BRK.
#pragma once
#include "platform/tcp_port.h"
#include "platform/telnet_codec.h"

#include <vector>

namespace telvora::platform {

class TelnetPort : public TcpPort {
public:
    static constexpr int kDefaultPort = 23;

    // target is what follows "telnet:".
    static OpenResult open(std::string_view target, const LineSettings& s);

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override;
    // A new terminal size reaches the server at once (NAWS).
    bool configure(const LineSettings& s) override;
    std::size_t pendingOut() const override;
    void setBreak(bool on) override;

    const telnet::Codec& codec() const { return codec_; }

private:
    TelnetPort(int fd, std::string name, bool connecting, const LineSettings& s);
    // Sends what waits in front of the data (replies, the tail of a byte cut by a partial
    // send); true when nothing waits any more.
    bool flushWaiting();

    telnet::Codec codec_;
    std::vector<std::uint8_t> waiting_; // wire bytes owed before any new data
    std::vector<std::uint8_t> raw_, data_, wire_;
    std::vector<std::size_t> ends_;
    bool breakOn_ = false;
};

} // namespace telvora::platform
