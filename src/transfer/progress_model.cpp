// Rate, time estimate and percent bar of the progress window.
#include "transfer/progress_model.h"

#include <algorithm>
#include <cstdio>

namespace telvora::transfer {

std::optional<RateFigures> RateClock::figures(std::uint64_t bytesDone, std::uint64_t resumeOffset,
                                              std::optional<std::uint64_t> fileLength,
                                              std::uint64_t nowMs) const {
    // Also returns nothing when nowMs is before the start, which keeps the unsigned subtraction
    // from wrapping.
    if (nowMs < startMs_ || nowMs - startMs_ < 1000) return std::nullopt;
    const std::uint64_t elapsed = nowMs - startMs_;
    // Resumed bytes are excluded from the rate.
    const std::uint64_t moved = bytesDone > resumeOffset ? bytesDone - resumeOffset : 0;
    RateFigures f;
    // moved * 1000 / elapsed, split so that the product stays small.
    f.bytesPerSecond = moved / elapsed * 1000 + moved % elapsed * 1000 / elapsed;
    // secondsLeft stays 0 when the length is unknown, the file is done, or the rate is 0, which
    // also avoids dividing by zero.
    if (fileLength && bytesDone < *fileLength && f.bytesPerSecond != 0)
        f.secondsLeft = (*fileLength - bytesDone) / f.bytesPerSecond;
    return f;
}

std::string formatTimeLeft(std::uint64_t seconds) {
    char buf[40];
    // %02llu pads to at least two digits, so 100 hours prints as "100:00:00".
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds % 3600 / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return buf;
}

std::optional<int> barPermille(std::uint64_t bytesDone, std::optional<std::uint64_t> fileLength) {
    // A length of 0 would divide by zero.
    if (!fileLength || *fileLength == 0) return std::nullopt;
    const double share = static_cast<double>(bytesDone) / static_cast<double>(*fileLength);
    // 512 of 2,048 bytes gives 250. More bytes than the length are clamped to 1000.
    return static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000.0);
}

} // namespace telvora::transfer
