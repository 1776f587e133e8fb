// Line servicing: read in blocks, feed the receive path, flush answers.
#include "terminal/line_service.h"

#include <algorithm>
#include <array>

namespace telvora::terminal {

void ReplyQueue::reply(std::span<const std::uint8_t> bytes) {
    // A reply that would push the queue past kMaxQueued is dropped whole, not cut; e.g. with 4000
    // bytes queued, a 200-byte reply is refused.
    if (bytes_.size() + bytes.size() > kMaxQueued) return;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::size_t ReplyQueue::flush(platform::SerialPort& port) {
    std::array<std::uint8_t, 512> chunk;
    std::size_t total = 0;
    while (!bytes_.empty()) {
        std::size_t n = std::min(bytes_.size(), chunk.size());
        std::copy_n(bytes_.begin(), n, chunk.begin());
        std::size_t w = port.write(std::span(chunk.data(), n));
        // Only the bytes the port accepted leave the queue; the rest stay at the front for the
        // next flush.
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(w));
        total += w;
        // A short write means the port takes no more for now, so the loop stops instead of
        // spinning.
        if (w < n) break;
    }
    return total;
}

LineService::LineService(platform::SerialPort& port, ReceivePath& path) : port_(port), path_(path) {
    path_.terminal().setReplySink(&replies_);
}

LineService::Outcome LineService::service(std::size_t budget) {
    Outcome out;
    std::array<std::uint8_t, 4096> buf;
    while (out.received < budget) {
        std::size_t want = std::min(buf.size(), budget - out.received);
        std::size_t n = port_.read(std::span(buf.data(), want));
        if (n == 0) break;
        out.received += n;
        ReceivePath::Result r = path_.feed(std::span(buf.data(), n));
        // Answers are flushed after each block, so replies caused by that block go out before more
        // input is read.
        replies_.flush(port_);
        // On a claim, the bytes from r.consumed to n are kept for the new owner and reading stops
        // at once, before the final flush.
        if (r.claimed) {
            unconsumed_.insert(unconsumed_.end(),
                               buf.begin() + static_cast<std::ptrdiff_t>(r.consumed),
                               buf.begin() + static_cast<std::ptrdiff_t>(n));
            out.claimed = true;
            return out;
        }
    }
    replies_.flush(port_);
    // more is set only when the budget was used up and the port still reports pending input; a
    // read that returns 0 leaves it false.
    out.more = out.received >= budget && port_.pendingIn() > 0;
    return out;
}

std::vector<std::uint8_t> LineService::takeUnconsumed() {
    std::vector<std::uint8_t> v;
    // Swapping hands the bytes over and leaves unconsumed_ empty.
    v.swap(unconsumed_);
    return v;
}

} // namespace telvora::terminal
