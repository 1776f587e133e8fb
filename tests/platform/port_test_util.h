// Helpers for the port tests: reading a port until enough has arrived (bounded), finding
// words in a program's output.
#pragma once
#include "platform/serial_port.h"

#include <chrono>
#include <cstdint>
#include <poll.h>
#include <string>
#include <thread>

namespace telvora::platform::test {

// Reads until `until` returns true for what has arrived, or the limit passes.
template <class Pred>
std::string readUntil(SerialPort& port, Pred until,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::uint8_t buf[512];
    // The condition is tested before each read, so a predicate that already holds means nothing is
    // read; when time runs out, the caller gets whatever arrived, which may be short.
    while (!until(got) && std::chrono::steady_clock::now() < deadline) {
        std::size_t n = port.read(buf);
        if (n > 0) {
            got.append(reinterpret_cast<char*>(buf), n);
            continue;
        }
        // A port with a descriptor is polled for up to 20 ms so new data wakes the loop; a port
        // without one is polled every 5 ms.
        if (port.fd() >= 0) {
            pollfd p{port.fd(), POLLIN, 0};
            poll(&p, 1, 20);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return got;
}

inline std::string readAtLeast(SerialPort& port, std::size_t n) {
    return readUntil(port, [n](const std::string& s) { return s.size() >= n; });
}

inline std::string readContaining(SerialPort& port, const std::string& text) {
    return readUntil(port, [&](const std::string& s) { return s.find(text) != s.npos; });
}

// Looks for the word standing alone in stty-style output, where words are separated by blanks,
// newlines or ";" and lines may end in CR; for example "speed 38400 baud;" counts, while "speed
// 38400 bauds" does not.
inline bool hasWord(const std::string& text, const std::string& word) {
    std::size_t pos = 0;
    while ((pos = text.find(word, pos)) != std::string::npos) {
        bool startOk =
            pos == 0 || text[pos - 1] == ' ' || text[pos - 1] == '\n' || text[pos - 1] == ';';
        std::size_t end = pos + word.size();
        bool endOk = end == text.size() || text[end] == ' ' || text[end] == '\n' ||
                     text[end] == '\r' || text[end] == ';';
        if (startOk && endOk) return true;
        // The search goes on after a rejected match, so a later match that stands alone is still
        // found.
        pos = end;
    }
    return false;
}

// The span points into the string's own storage, so it is only valid while that string is alive.
inline std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace telvora::platform::test
