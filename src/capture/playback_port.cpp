#include "capture/playback_port.h"

namespace telvora::capture {

std::unique_ptr<PlaybackPort> PlaybackPort::open(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rbe");
    if (!f) return nullptr;
    std::unique_ptr<PlaybackPort> port(new PlaybackPort(f, file));
    std::error_code ec;
    port->size_ = std::filesystem::file_size(file, ec);
    return port;
}

PlaybackPort::~PlaybackPort() {
    std::fclose(file_);
}

std::size_t PlaybackPort::read(std::span<std::uint8_t> buf) {
    if (ended_ || buf.empty()) return 0;
    const std::size_t n = std::fread(buf.data(), 1, buf.size(), file_);
    done_ += n;
    if (n < buf.size()) ended_ = true; // the end, or a read error: either ends playback
    return n;
}

std::size_t PlaybackPort::pendingIn() const {
    if (ended_) return 0;
    // A file that grows while it plays still has at least one more byte to offer.
    return size_ > done_ ? static_cast<std::size_t>(size_ - done_) : 1;
}

platform::ModemLines PlaybackPort::modemLines() const {
    platform::ModemLines m;
    m.dcd = !ended_;
    m.cts = m.dsr = true;
    return m;
}

} // namespace telvora::capture
