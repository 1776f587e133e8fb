// Recognises the start of a ZModem download ("**", CAN, "B00": a ZRQINIT/ZRINIT hex
// header as the ZModem document describes it) in the received stream and claims the
// stream for the transfer, blanking the five header characters already shown.
#pragma once
#include "terminal/hooks.h"

#include <functional>

namespace telvora::terminal {

class ZmodemAutoStart : public AutoStartDetector {
public:
    // Called on a match; the transfer side starts its receive there.
    explicit ZmodemAutoStart(std::function<void()> onStart) : onStart_(std::move(onStart)) {}
    AutoStartVerdict see(std::uint8_t byte) override;
    void reset() override { state_ = 0; }
    std::size_t quietRun(std::span<const std::uint8_t> bytes) const override;

private:
    int state_ = 0;
    std::function<void()> onStart_;
};

} // namespace telvora::terminal
