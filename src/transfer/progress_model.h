// What the progress window shows, computed without the window: the rate in bytes per
// second, the time left as "HH:MM:SS" and the share of the percent bar. All arithmetic is
// 64-bit and ordered so that no product can overflow, whatever the file size or speed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace telvora::transfer {

struct RateFigures {
    std::uint64_t bytesPerSecond = 0;
    std::uint64_t secondsLeft = 0; // 0 when unknown or done
};

// The rate since the current file began.
class RateClock {
public:
    void restart(std::uint64_t nowMs) { startMs_ = nowMs; }
    // Nothing during the first second of a file. bytesDone includes resumeOffset (bytes
    // that were already there and did not cross the line).
    std::optional<RateFigures> figures(std::uint64_t bytesDone, std::uint64_t resumeOffset,
                                       std::optional<std::uint64_t> fileLength,
                                       std::uint64_t nowMs) const;

private:
    std::uint64_t startMs_ = 0;
};

// "00:00:00"; hours are not limited to two digits.
std::string formatTimeLeft(std::uint64_t seconds);

// The filled share of the percent bar in thousandths (0..1000), or nothing when the
// length is unknown or 0 (the bar is then grey).
std::optional<int> barPermille(std::uint64_t bytesDone, std::optional<std::uint64_t> fileLength);

// The everything the progress window shows, as text and numbers.
struct ProgressSnapshot {
    std::string title;      // "Sending File Using [YModem]"
    bool sending = false;   // "Sending:" or "Receiving:"
    std::string fileName;   // "Unknown" while not known
    std::string fileLength; // decimal, or "Unknown"
    std::uint32_t blockCount = 0;
    std::uint32_t errorCount = 0;
    std::string status;                // Xfer Status, at most 20 characters
    std::string rate;                  // bytes per second in decimal; empty in the first second
    std::string timeLeft = "00:00:00"; // time remaining
    std::optional<int> permille;       // percent bar, see barPermille
    // Plain text: the error count is the line count and the rate field the bytes done.
    bool ascii = false;
    std::string charCount;
};

} // namespace telvora::transfer
