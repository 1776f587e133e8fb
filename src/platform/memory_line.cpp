// MemoryLine: two queues and two sets of line state behind one mutex.
#include "platform/memory_line.h"

#include <algorithm>
#include <utility>

namespace telvora::platform {

// Each End holds a shared_ptr to its line, so the queues live as long as any end or the test's
// handle does. Every state access goes through line_->mutex_.
class MemoryLine::End : public SerialPort {
public:
    End(std::shared_ptr<MemoryLine> line, Side side, std::string name)
        : line_(std::move(line)), side_(side), name_(std::move(name)) {}

    // Takes bytes from the queue the peer fills. It returns 0 when that queue is empty and never
    // waits.
    std::size_t read(std::span<std::uint8_t> buf) override {
        std::lock_guard lock(line_->mutex_);
        auto& q = peer().toPeer;
        std::size_t n = std::min(buf.size(), q.size());
        std::copy_n(q.begin(), n, buf.begin());
        q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    std::size_t write(std::span<const std::uint8_t> data) override {
        std::lock_guard lock(line_->mutex_);
        auto& q = self().toPeer;
        // Room is zero when the queue is at or over capacity, for example after
        // setTransmitCapacity lowered it. The write then comes back short, possibly with 0.
        std::size_t room = line_->capacity_ > q.size() ? line_->capacity_ - q.size() : 0;
        std::size_t n = std::min(room, data.size());
        q.insert(q.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    bool configure(const LineSettings& s) override {
        std::lock_guard lock(line_->mutex_);
        // While the side's refuseConfigure flag is set, every configure fails and leaves the
        // settings unchanged.
        if (self().refuseConfigure || s.dataBits < 5 || s.dataBits > 8 || s.baud == 0) return false;
        self().settings = s;
        return true;
    }

    LineSettings settings() const override {
        std::lock_guard lock(line_->mutex_);
        return self().settings;
    }

    std::size_t pendingIn() const override {
        std::lock_guard lock(line_->mutex_);
        return peer().toPeer.size();
    }

    std::size_t pendingOut() const override {
        std::lock_guard lock(line_->mutex_);
        return self().toPeer.size();
    }

    void flushIn() override {
        std::lock_guard lock(line_->mutex_);
        peer().toPeer.clear();
    }

    void flushOut() override {
        std::lock_guard lock(line_->mutex_);
        self().toPeer.clear();
    }

    void setBreak(bool on) override {
        std::lock_guard lock(line_->mutex_);
        // A break error is raised on the peer only on the off-to-on edge, so repeated
        // setBreak(true) reports it once.
        if (on && !self().breakOn) peer().errors |= ErrBreak;
        self().breakOn = on;
    }

    ModemLines modemLines() const override {
        std::lock_guard lock(line_->mutex_);
        return self().lines;
    }

    std::uint16_t takeErrors() override {
        std::lock_guard lock(line_->mutex_);
        // Taking the error bits clears them, so each injected bit is reported once.
        return std::exchange(self().errors, 0);
    }

    std::string name() const override { return name_; }

private:
    // side_ is 0 or 1, so 1 - side_ picks the other end.
    EndState& self() const { return line_->ends_[side_]; }
    EndState& peer() const { return line_->ends_[1 - side_]; }

    std::shared_ptr<MemoryLine> line_;
    Side side_;
    std::string name_;
};

std::shared_ptr<MemoryLine> MemoryLine::create(std::size_t transmitCapacity) {
    // The constructor is private, so new is used instead of make_shared. Shared ownership is
    // needed for shared_from_this in end().
    return std::shared_ptr<MemoryLine>(new MemoryLine(transmitCapacity));
}

std::unique_ptr<SerialPort> MemoryLine::end(Side side, std::string name) {
    if (name.empty()) name = side == A ? "memory:A" : "memory:B";
    return std::make_unique<End>(shared_from_this(), side, std::move(name));
}

void MemoryLine::setTransmitCapacity(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Lowering the capacity drops no queued bytes; it only blocks writes until the peer reads
    // below it.
    capacity_ = bytes;
}

void MemoryLine::setModemLines(Side side, const ModemLines& lines) {
    std::lock_guard lock(mutex_);
    ends_[side].lines = lines;
}

void MemoryLine::setCarrier(Side side, bool dcd) {
    std::lock_guard lock(mutex_);
    ends_[side].lines.dcd = dcd;
}

void MemoryLine::injectErrors(Side side, std::uint16_t bits) {
    std::lock_guard lock(mutex_);
    ends_[side].errors |= bits;
}

void MemoryLine::refuseConfigure(Side side, bool refuse) {
    std::lock_guard lock(mutex_);
    ends_[side].refuseConfigure = refuse;
}

bool MemoryLine::breakOn(Side side) const {
    std::lock_guard lock(mutex_);
    return ends_[side].breakOn;
}

std::size_t MemoryLine::inFlight(Side side) const {
    std::lock_guard lock(mutex_);
    return ends_[side].toPeer.size();
}

} // namespace telvora::platform
