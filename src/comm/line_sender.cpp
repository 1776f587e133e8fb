// Non-blocking sender.
#include "comm/line_sender.h"

namespace telvora::comm {

// New data goes behind whatever is waiting, so order holds even when the port took nothing on
// earlier calls.
void LineSender::send(platform::SerialPort& port, std::span<const std::uint8_t> data) {
    pending_.insert(pending_.end(), data.begin(), data.end());
    pump(port);
}

void LineSender::pump(platform::SerialPort& port) {
    while (head_ < pending_.size()) {
        const std::span<const std::uint8_t> rest(pending_.data() + head_, pending_.size() - head_);
        // The min caps a count the port reports beyond what it was offered; a write of 0 means the
        // port is full and ends the loop.
        const std::size_t n = std::min(port.write(rest), rest.size());
        head_ += n;
        if (n == 0) break;
    }
    if (head_ == pending_.size()) {
        clear();
    } else if (head_ > 4096 && head_ > pending_.size() / 2) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void LineSender::clear() {
    pending_.clear();
    head_ = 0;
}

} // namespace telvora::comm
