// Sends pasted text to the line without waiting: pump() writes what the port takes now
// (pieces of at most 1000 bytes, each shown to the line monitor) and is called again when
// the port can take more. Line ends become CR LF. cancel() when the port closes.
#pragma once
#include "platform/serial_port.h"
#include "terminal/hooks.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace telvora::terminal {

class PasteSender {
public:
    static constexpr std::size_t kPiece = 1000;

    void start(std::string_view text);
    bool active() const { return sent_ < text_.size(); }
    std::size_t remaining() const { return text_.size() - sent_; }
    // Writes pieces while the port takes them; returns the bytes written.
    std::size_t pump(platform::SerialPort& port, ByteObserver* monitor = nullptr);
    void cancel();

    // "\n" and "\r\n" both become "\r\n"; a lone "\r" stays.
    static std::string withCrLf(std::string_view text);

private:
    std::string text_;
    std::size_t sent_ = 0;
};

} // namespace telvora::terminal
