// Line monitor model.
#include "comm/line_monitor.h"

#include <algorithm>

namespace telvora::comm {

// Bytes are kept, not rendered characters; dropping the oldest past 80 bounds the deque, since
// each byte renders to at least one character.
void MonitorHistory::add(std::uint8_t b) {
    bytes_.push_back(b);
    if (bytes_.size() > kLength) bytes_.pop_front();
}

std::string MonitorHistory::render(MonitorMode mode) const {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes_) {
        if (mode == MonitorMode::Hex) {
            // Three characters per byte: 80 bytes give 240 characters, and the cut to the last 80
            // starts at the second digit of the 54th byte.
            s += {hex[b >> 4], hex[b & 15], ' '};
        } else if (b < 32 || b == '^') {
            s += '^';
            s += static_cast<char>(b + 64);
        } else {
            s += static_cast<char>(b);
        }
    }
    return s.size() > kLength ? s.substr(s.size() - kLength) : s;
}

void LineMonitor::reset() {
    rx_.clear();
    tx_.clear();
}

// Example: visible 50, length 80 gives 50 - 80 + 80 = 50, so the range is 50..80; a history that
// fits gives 80..80.
int MonitorScrollMinimum(int visible, int length) {
    return length > visible ? visible - length + 80 : 80;
}

std::string MonitorVisiblePart(const std::string& history, int visible, int position) {
    const int length = static_cast<int>(history.size());
    // Each step below 80 moves the end one character back: length 100, visible 50, position 70
    // gives end 90 and start 40, showing characters 40 to 89.
    const int end = std::clamp(length - (80 - position), 0, length);
    const int start = std::max(0, end - std::max(visible, 0));
    return history.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

namespace {

std::string SpeedText(int baudIndex, std::uint32_t baud) {
    switch (baudIndex) {
    case 7: return "38400/";
    case 8: return "57600/";
    case 9: return "115000/";
    default: return std::to_string(baud) + "/";
    }
}

} // namespace

std::string MonitorSummary(int portIndex, int baudIndex, const platform::LineSettings& s) {
    static const char* const ports[] = {
        "com1:", "com2: ", "com3: ", "com4: ", "NetBios: ", "Int 14: "};
    static const char* const stops[] = {"1/", "1.5/", "2/"};
    static const char* const parities[] = {"None", "Odd", "Even", "Mark", "Space"};
    // An index outside 0..5 falls back to the fourth label.
    std::string t = portIndex >= 0 && portIndex < 6 ? ports[portIndex] : ports[3];
    t += SpeedText(baudIndex, s.baud);
    t += s.dataBits == 8 ? "8/" : "7/";
    // Values above the last entry are clamped to it, so a stop-bits value of 3 shows "2/".
    t += stops[std::min<int>(static_cast<int>(s.stopBits), 2)];
    t += parities[std::min<int>(static_cast<int>(s.parity), 4)];
    return t;
}

MonitorLamps LampsFrom(const platform::ModemLines& lines, bool xoffHold, bool xoffSent) {
    MonitorLamps l;
    l.dcd = lines.dcd;
    l.cts = lines.cts;
    l.rts = lines.rts;
    l.xoffHold = xoffHold;
    l.xoffSent = xoffSent;
    return l;
}

} // namespace telvora::comm
