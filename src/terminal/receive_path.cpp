// The receive path works on spans: detectors look at each byte, the other stages get the
// longest stretch no detector stopped, so the common case costs one pass per stage.
#include "terminal/receive_path.h"

#include <algorithm>

namespace telvora::terminal {

bool DisplayFilter::active() const {
    // The filter is active when bit 7 is cleared or any control byte is dropped; when it is
    // inactive, display skips the copy.
    return clearBit7 || std::any_of(drop.begin(), drop.end(), [](bool d) { return d; });
}

DisplayFilter DisplayFilter::fromSettings(const TerminalSettings& s) {
    return DisplayFilter{s.noGraphicChars, s.displayFilter};
}

void ReceivePath::removeAutoStart(AutoStartDetector* d) {
    std::erase(detectors_, d);
}

void ReceivePath::setPlayback(bool on) {
    playback_ = on;
    terminal_.setPlayback(on);
}

std::size_t ReceivePath::scanDetectors(std::span<const std::uint8_t> bytes,
                                       AutoStartVerdict& verdict) {
    // In playback, or with no detectors, the whole span passes at once.
    if (playback_ || detectors_.empty()) return bytes.size();
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Each detector's quietRun can only shrink the stretch, so it ends at the shortest run any
        // detector reports; the byte after it goes to each detector's see() in turn.
        std::size_t quiet = bytes.size() - i;
        for (const AutoStartDetector* d : detectors_)
            quiet = std::min(quiet, d->quietRun(bytes.subspan(i, quiet)));
        i += quiet;
        if (i == bytes.size()) break;
        for (AutoStartDetector* d : detectors_) {
            // The first detector with a verdict other than Pass stops the scan at that byte; later
            // detectors do not see it.
            verdict = d->see(bytes[i]);
            if (verdict.action != AutoStartAction::Pass) return i;
        }
        ++i;
    }
    return bytes.size();
}

ReceivePath::Result ReceivePath::feed(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        AutoStartVerdict verdict;
        auto rest = bytes.subspan(i);
        // Bytes before stop go to display; the stopping byte itself does not, since i then steps
        // past it.
        std::size_t stop = scanDetectors(rest, verdict);
        display(rest.first(stop));
        i += stop;
        if (stop == rest.size()) break;
        ++i; // the byte a detector took
        // Any other non-Pass verdict drops the byte and scanning goes on; a Claim backs up by
        // eraseColumns, resets every detector and returns. E.g. with 10 bytes and a claim on index
        // 3, bytes 0..2 are displayed and {4, true} is returned.
        if (verdict.action == AutoStartAction::Claim) {
            terminal_.screen().backUpAndBlank(verdict.eraseColumns);
            for (AutoStartDetector* d : detectors_)
                d->reset();
            return {i, true};
        }
    }
    return {i, false};
}

void ReceivePath::acceptLocal(std::span<const std::uint8_t> bytes) {
    display(bytes, true);
}

void ReceivePath::display(std::span<const std::uint8_t> bytes, bool local) {
    if (bytes.empty()) return;
    // Capture sees the bytes before filtering, so it records them as received rather than as
    // shown.
    if (capture_) capture_->observe(bytes);
    if (!filter_.active()) {
        deliver(bytes, local);
        return;
    }
    std::array<std::uint8_t, 512> buf;
    std::size_t n = 0;
    for (std::uint8_t b : bytes) {
        if (filter_.clearBit7) b &= 0x7F;
        // The mask is applied first, so with clearBit7 a 0x8D becomes 0x0D and is dropped if CR is
        // dropped.
        if (b < 32 && filter_.drop[b]) continue;
        buf[n++] = b;
        // Filtered bytes go out in chunks of up to 512, with the rest delivered after the loop.
        if (n == buf.size()) {
            deliver(std::span(buf.data(), n), local);
            n = 0;
        }
    }
    deliver(std::span(buf.data(), n), local);
}

void ReceivePath::deliver(std::span<const std::uint8_t> bytes, bool local) {
    if (bytes.empty()) return;
    // The macro's wait matcher sees the filtered bytes, the same ones the terminal gets.
    if (macroWait_) macroWait_->observe(bytes);
    if (local)
        terminal_.writeLocal(bytes);
    else
        terminal_.write(bytes);
}

} // namespace telvora::terminal
