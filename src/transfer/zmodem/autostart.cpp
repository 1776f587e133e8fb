// The ZModem auto-start pattern, matched one byte at a time.
#include "transfer/zmodem/autostart.h"

#include "transfer/zmodem/zmodem_defs.h"

namespace telvora::transfer::zmodem {

namespace {
constexpr std::uint8_t kPattern[] = {ZPAD, ZPAD, ZDLE, ZHEX, '0', '0'};
constexpr std::size_t kLength = sizeof kPattern;
} // namespace

bool AutoStartDetector::see(std::uint8_t b) {
    if (b == kPattern[matched_]) {
        if (++matched_ == kLength) {
            matched_ = 0;
            return true;
        }
        return false;
    }
    // Only '*' can restart a match: after "**" another '*' keeps "**", else it is the first.
    matched_ = b == ZPAD ? (matched_ == 2 ? 2 : 1) : 0;
    return false;
}

} // namespace telvora::transfer::zmodem
