// When the window repaints while the host sends. An echo after a pause is painted at once
// (key-to-screen latency); bytes that keep coming are gathered into one repaint per
// frame; and once a frame had to wait for its time because bytes kept coming (a flood),
// frames come at a lower rate until the line pauses: every repaint of a scrolling window
// sends the whole window to the display, and a flood's frames are too fast to read.
#pragma once
#include <cstdint>
#include <limits>

namespace telvora::terminal {

class FramePacer {
public:
    static constexpr int kFrameMs = 16;
    static constexpr int kFloodFrameMs = 40;

    // Milliseconds from nowMs until bytes received at nowMs should be painted (0: now).
    int delay(std::int64_t nowMs) const {
        const std::int64_t since = nowMs - lastMs_;
        if (since >= kFloodFrameMs) return 0; // a pause long enough ends any flood
        const int frame = flood_ ? kFloodFrameMs : kFrameMs;
        return since >= frame ? 0 : static_cast<int>(frame - since);
    }
    // A repaint happened at nowMs; waited says it was held back by delay().
    void painted(std::int64_t nowMs, bool waited) {
        flood_ = waited;
        lastMs_ = nowMs;
    }
    bool flooding() const { return flood_; }

private:
    std::int64_t lastMs_ = std::numeric_limits<std::int64_t>::min() / 2;
    bool flood_ = false;
};

} // namespace telvora::terminal
