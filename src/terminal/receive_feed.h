// The terminal as the owner of the received stream: bytes go through the receive path
// (detectors, capture, filter, macro wait, emulation). When a detector claims the stream,
// the claim's owner has taken over before this returns, and gets the bytes after the
// claiming one from the receive service.
#pragma once
#include "comm/line.h"
#include "terminal/receive_path.h"

#include <functional>

namespace telvora::terminal {

class ReceiveFeed : public comm::LineOwner {
public:
    // `accepting` says whether the terminal takes bytes now (not while paused).
    ReceiveFeed(ReceivePath& path, std::function<bool()> accepting = {})
        : path_(path), accepting_(std::move(accepting)) {}

    std::size_t take(std::span<const std::uint8_t> bytes) override {
        return path_.feed(bytes).consumed;
    }
    bool acceptsBytes() const override { return !accepting_ || accepting_(); }

private:
    ReceivePath& path_;
    std::function<bool()> accepting_;
};

} // namespace telvora::terminal
