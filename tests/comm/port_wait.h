// Reading a port until an expected text has arrived, with a generous bound (never a pace):
// what the modem tests share.
#pragma once
#include "platform/serial_port.h"

#include <chrono>
#include <poll.h>
#include <string>

namespace telvora::test {

inline std::string readUntil(platform::SerialPort& port, const std::string& want) {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::uint8_t buf[512];
    while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < until) {
        std::size_t n = port.read(buf);
        got.append(buf, buf + n);
        if (n == 0) {
            pollfd p{port.fd(), POLLIN, 0};
            ::poll(&p, p.fd >= 0 ? 1 : 0, 20);
        }
    }
    return got;
}

} // namespace telvora::test
