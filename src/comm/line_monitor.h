// The line monitor's model: the last bytes received and sent, shown as text ("^" notation
// for control codes) or hex, the summary of the port settings and the lamps. The Qt
// dialog only draws what this holds.
#pragma once
#include "platform/serial_port.h"

#include <cstdint>
#include <deque>
#include <string>

namespace telvora::comm {

enum class MonitorMode { Text, Hex };

// One direction's history: the recent bytes, rendered in the current mode.
class MonitorHistory {
public:
    static constexpr std::size_t kLength = 80; // display characters kept

    void clear() { bytes_.clear(); }
    void add(std::uint8_t b);
    // At most the last 80 display characters.
    std::string render(MonitorMode mode) const;

private:
    std::deque<std::uint8_t> bytes_; // at most 80: enough for 80 characters in any mode
};

class LineMonitor {
public:
    // Port opened: both histories emptied.
    void reset();
    void received(std::uint8_t b) { rx_.add(Filter(b)); }
    void sent(std::uint8_t b) { tx_.add(Filter(b)); }

    // Switching mode shows both histories in the new form.
    void setMode(MonitorMode m) { mode_ = m; }
    MonitorMode mode() const { return mode_; }
    // "Strip Bit 8": clears bit 7 of bytes added from now on.
    void setStripBit8(bool on) { stripBit8_ = on; }
    bool stripBit8() const { return stripBit8_; }

    std::string receivedLine() const { return rx_.render(mode_); }
    std::string sentLine() const { return tx_.render(mode_); }

private:
    std::uint8_t Filter(std::uint8_t b) const {
        return stripBit8_ ? static_cast<std::uint8_t>(b & 0x7F) : b;
    }

    MonitorHistory rx_, tx_;
    MonitorMode mode_ = MonitorMode::Text;
    bool stripBit8_ = false;
};

// The scroll bar of a history line whose control shows `visible` characters: its range
// is minimum..80, and position 80 shows the end of the history.
int MonitorScrollMinimum(int visible, int length);
std::string MonitorVisiblePart(const std::string& history, int visible, int position);

// "com1:2400/8/1/None": port label by portIndex (4 and 5 are the "NetBios: " and
// "Int 14: " labels), the speed, data bits ("8/" or "7/"), stop bits and parity.
std::string MonitorSummary(int portIndex, int baudIndex, const platform::LineSettings& s);

struct MonitorLamps {
    bool dcd = false, cts = false, rts = false, xoffHold = false, xoffSent = false;
};
MonitorLamps LampsFrom(const platform::ModemLines& lines, bool xoffHold, bool xoffSent);

} // namespace telvora::comm
