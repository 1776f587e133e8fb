// ENQ and DLE 'B' in the terminal's stream.
#include "transfer/bplus/enq_autostart.h"

namespace telvora::transfer::bplus {

terminal::AutoStartVerdict EnqAutoStart::see(std::uint8_t b) {
    using terminal::AutoStartAction;
    const bool afterDle = dle_;
    dle_ = b == kDle;
    if (b == kEnq) {
        state_.reset();
        if (actions_.eightBitsNoParity) actions_.eightBitsNoParity();
        if (actions_.send) actions_.send(kEnqReply);
        return {AutoStartAction::Consume, 0};
    }
    if (afterDle && b == 'B') {
        dle_ = false;
        if (actions_.start) actions_.start();
        return {AutoStartAction::Claim, 0};
    }
    return {};
}

// A DLE starts a possible DLE 'B' and an ENQ acts: every other byte passes unchanged.
std::size_t EnqAutoStart::quietRun(std::span<const std::uint8_t> bytes) const {
    if (dle_) return 0;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != kEnq && bytes[i] != kDle)
        ++i;
    return i;
}

} // namespace telvora::transfer::bplus
