// Non-blocking paste.
#include "terminal/paste_sender.h"

#include <algorithm>

namespace telvora::terminal {

std::string PasteSender::withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A CR is added only before an LF that no CR precedes, so "a\nb" becomes "a\r\nb" and
        // "a\r\nb" is unchanged.
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += c;
    }
    return out;
}

void PasteSender::start(std::string_view text) {
    text_ = withCrLf(text);
    sent_ = 0;
}

std::size_t PasteSender::pump(platform::SerialPort& port, ByteObserver* monitor) {
    std::size_t total = 0;
    while (active()) {
        std::size_t n = std::min(kPiece, remaining());
        // The piece starts at sent_, so after a short write the next pump resumes at the first
        // unwritten byte.
        auto piece = std::span(reinterpret_cast<const std::uint8_t*>(text_.data()) + sent_, n);
        std::size_t w = port.write(piece);
        // The monitor sees only the bytes the port took.
        if (monitor && w > 0) monitor->observe(piece.first(w));
        sent_ += w;
        total += w;
        if (w < n) break;
    }
    // Once all text is sent, cancel() frees the string and resets sent_.
    if (!active()) cancel();
    return total;
}

void PasteSender::cancel() {
    text_.clear();
    sent_ = 0;
}

} // namespace telvora::terminal
