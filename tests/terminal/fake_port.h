// An in-memory SerialPort for terminal tests: bytes to read are queued by the test, and
// writes are taken up to a settable room per call.
#pragma once
#include "platform/serial_port.h"

#include <algorithm>
#include <string>

namespace telvora::test {

class FakePort : public platform::SerialPort {
public:
    std::string input;           // bytes the line delivers
    std::string output;          // bytes written to the line
    std::size_t room = SIZE_MAX; // bytes the next writes may take in total

    std::size_t read(std::span<std::uint8_t> buf) override {
        std::size_t n = std::min(buf.size(), input.size());
        std::copy_n(input.begin(), n, buf.begin());
        input.erase(0, n);
        return n;
    }
    std::size_t write(std::span<const std::uint8_t> data) override {
        std::size_t n = std::min(data.size(), room);
        output.append(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        if (room != SIZE_MAX) room -= n;
        return n;
    }
    bool configure(const platform::LineSettings&) override { return true; }
    platform::LineSettings settings() const override { return {}; }
    std::size_t pendingIn() const override { return input.size(); }
    std::size_t pendingOut() const override { return 0; }
    void flushIn() override { input.clear(); }
    void flushOut() override {}
    void setBreak(bool) override {}
    platform::ModemLines modemLines() const override { return {}; }
    std::string name() const override { return "fake"; }
};

} // namespace telvora::test
