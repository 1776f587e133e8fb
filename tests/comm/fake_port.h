// A SerialPort for tests whose transmit queue has `room` bytes free; a write takes what
// fits and fills it, the way a full queue does. The test empties it by raising room.
// What the port took is in `line`.
#pragma once
#include "platform/serial_port.h"

#include <algorithm>
#include <vector>

namespace telvora::test {

class FakePort : public platform::SerialPort {
public:
    std::size_t room = SIZE_MAX; // free space in the transmit queue
    std::vector<std::uint8_t> line;
    platform::LineSettings current;
    platform::ModemLines lines;
    int writeCalls = 0;

    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    std::size_t write(std::span<const std::uint8_t> data) override {
        ++writeCalls;
        const std::size_t n = std::min(room, data.size());
        room -= n;
        line.insert(line.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    bool configure(const platform::LineSettings& s) override {
        current = s;
        return true;
    }
    platform::LineSettings settings() const override { return current; }
    std::size_t pendingIn() const override { return 0; }
    std::size_t pendingOut() const override { return 0; }
    void flushIn() override {}
    void flushOut() override {}
    void setBreak(bool) override {}
    platform::ModemLines modemLines() const override { return lines; }
    std::string name() const override { return "fake"; }
};

} // namespace telvora::test
