#include "platform/telnet_port.h"

#include <algorithm>

namespace telvora::platform {

namespace {

// Data bytes encoded per write: at most twice as many go to the kernel at once.
constexpr std::size_t kWriteChunk = 16 * 1024;
// Received chunks that held only negotiation are followed by more reads, up to this many.
constexpr int kReadRounds = 8;

} // namespace

OpenResult TelnetPort::open(std::string_view target, const LineSettings& s) {
    std::string name = "telnet:" + std::string(target);
    OpenResult r;
    bool inProgress = false;
    const int fd = startConnect(target, kDefaultPort, name, inProgress, r.error);
    if (fd >= 0) r.port.reset(new TelnetPort(fd, std::move(name), inProgress, s));
    return r;
}

TelnetPort::TelnetPort(int fd, std::string name, bool connecting, const LineSettings& s)
    : TcpPort(fd, std::move(name), connecting), codec_(s.terminal) {
    settings_ = s;
    codec_.start(waiting_);
    flushWaiting();
}

bool TelnetPort::flushWaiting() {
    if (waiting_.empty()) return true;
    const std::size_t n = transmit(waiting_);
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    return waiting_.empty();
}

std::size_t TelnetPort::read(std::span<std::uint8_t> buf) {
    flushWaiting();
    data_.clear();
    raw_.resize(buf.size());
    for (int round = 0; round < kReadRounds && data_.empty(); ++round) {
        const std::size_t n = receive(raw_);
        if (n == 0) break;
        codec_.decode(std::span(raw_).first(n), data_, waiting_);
        flushWaiting();
    }
    // Decoding never makes more bytes than it was given.
    std::copy(data_.begin(), data_.end(), buf.begin());
    return data_.size();
}

std::size_t TelnetPort::write(std::span<const std::uint8_t> data) {
    if (!flushWaiting() || data.empty()) return 0;
    const auto chunk = data.first(std::min(data.size(), kWriteChunk));
    wire_.clear();
    ends_.clear();
    codec_.encode(chunk, wire_, &ends_);
    const std::size_t sent = transmit(wire_);
    // Data bytes wholly on the wire count as taken; a byte whose encoding was cut (the
    // second IAC, the NUL after CR) is taken too and its tail goes out before anything else.
    std::size_t taken = static_cast<std::size_t>(
        std::upper_bound(ends_.begin(), ends_.end(), sent) - ends_.begin());
    const std::size_t start = taken ? ends_[taken - 1] : 0;
    if (taken < chunk.size() && sent > start) {
        waiting_.assign(wire_.begin() + static_cast<std::ptrdiff_t>(sent),
                        wire_.begin() + static_cast<std::ptrdiff_t>(ends_[taken]));
        ++taken;
    }
    return taken;
}

bool TelnetPort::configure(const LineSettings& s) {
    settings_ = s;
    codec_.setTerminal(s.terminal, waiting_);
    flushWaiting();
    return true;
}

std::size_t TelnetPort::pendingOut() const {
    return waiting_.size() + TcpPort::pendingOut();
}

void TelnetPort::setBreak(bool on) {
    if (on && !breakOn_) {
        telnet::Codec::encodeBreak(waiting_);
        flushWaiting();
    }
    breakOn_ = on;
}

} // namespace telvora::platform
