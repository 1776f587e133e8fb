// States: 0 nothing, 1 after "*", 2 after CAN, 3 after "B", 4 after "0"; a second "0"
// matches. A "*" anywhere starts over at 1.
#include "terminal/zmodem_autostart.h"

#include <cstring>

namespace telvora::terminal {

// Every byte that does not advance the match drops to state 0, or to 1 when it is "*", so any
// number of leading stars works: "***", CAN, "B00" still matches. A '0' in state 4 is the only way
// to match; the state returns to 0 first, so the next header is looked for afresh.
AutoStartVerdict ZmodemAutoStart::see(std::uint8_t b) {
    constexpr std::uint8_t kCan = 24;
    int next = b == '*' ? 1 : 0;
    switch (state_) {
    case 1:
        if (b == kCan) next = 2;
        break;
    case 2:
        if (b == 'B') next = 3;
        break;
    case 3:
        if (b == '0') next = 4;
        break;
    case 4:
        if (b == '0') {
            state_ = 0;
            if (onStart_) onStart_();
            // The claim covers the five characters of the header matched so far.
            return {AutoStartAction::Claim, 5};
        }
        break;
    default: break;
    }
    state_ = next;
    return {};
}

// Returns how many leading bytes cannot start or continue a match: none while a match is under
// way, else everything before the first "*" (for "ab*c", 2).
std::size_t ZmodemAutoStart::quietRun(std::span<const std::uint8_t> bytes) const {
    if (state_ != 0) return 0;
    const void* star = std::memchr(bytes.data(), '*', bytes.size());
    return star ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(star) - bytes.data())
                : bytes.size();
}

} // namespace telvora::terminal
