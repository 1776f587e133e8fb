// The shared half of the ZModem engines.
#include "transfer/zmodem/zmodem_engine.h"

#include <algorithm>

namespace telvora::transfer::zmodem {

namespace {
// Upper bound of output produced by one pump call: every call stays short, and the owner
// reads the line between calls, so a ZRPOS is seen before much more stale data goes out.
constexpr std::size_t kPumpBudget = 16 * 1024;
// How long the last bytes (a cancel, "OO") may wait for a line that takes nothing.
constexpr std::uint32_t kFinalDrainTicks = 5 * kTicksPerSecond;
} // namespace

ZmodemEngine::ZmodemEngine(base::Link& link, Reporter& reporter, const Options& opts)
    : link_(link), reporter_(reporter), opts_(opts) {}

std::size_t ZmodemEngine::feed(std::span<const std::uint8_t> bytes) {
    if (done_) return 0;
    return take(bytes);
}

base::Step ZmodemEngine::pump() {
    if (cancelRequested_ && !cancelHandled_ && !done_) {
        cancelHandled_ = true;
        onCancel();
    }
    bool wrote = false;
    std::size_t budget = kPumpBudget;
    for (;;) {
        const std::size_t before = queued();
        wrote |= out_.flush(link_);
        budget -= std::min(budget, before - queued());
        if (queued() != 0 || done_ || budget == 0 || !produce()) break;
    }
    if (finished()) return base::Step::Done;
    return wrote ? base::Step::Busy : base::Step::Idle;
}

void ZmodemEngine::tick() {
    ++clock_;
    if (done_) {
        stuck_ = clock_ - doneAt_ >= kFinalDrainTicks;
        return;
    }
    if (cancelRequested_ && !cancelHandled_) {
        cancelHandled_ = true;
        onCancel();
        return;
    }
    onTick();
}

void ZmodemEngine::stop() {
    out_.clear();
    finish();
}

void ZmodemEngine::queue() {
    out_.append(scratch_);
    scratch_.clear();
}

void ZmodemEngine::sendHex(FrameType t, std::uint32_t position) {
    sendHex(Header::at(t, position));
}

void ZmodemEngine::sendHex(const Header& h) {
    appendHexHeader(scratch_, h);
    queue();
}

void ZmodemEngine::sendBin(const Header& h, HeaderForm form) {
    appendBinHeader(scratch_, h, form, esc_);
    queue();
}

void ZmodemEngine::sendSubpacket(std::span<const std::uint8_t> data, FrameEnd end,
                                 HeaderForm form) {
    appendSubpacket(scratch_, data, end, form, esc_);
    queue();
}

void ZmodemEngine::sendRaw(std::span<const std::uint8_t> bytes) {
    out_.append(bytes);
}

void ZmodemEngine::sendCancel() {
    appendCancel(scratch_);
    queue();
}

void ZmodemEngine::status(int messageId, std::string_view extra) {
    reporter_.statusLine(messageId, extra);
    if (messageId >= 1300 && messageId <= 1339) result_ = static_cast<Result>(messageId - 1300);
}

void ZmodemEngine::xfer(XferStatus k) {
    progress_.status = k;
    reporter_.xferStatus(k);
}

std::string tooLargeText(std::string_view name) {
    return std::string(name) + " (4 GiB or more: past ZModem's 32-bit positions)";
}

bool ZmodemEngine::countError(XferStatus k) {
    xfer(k);
    ++progress_.errorCount;
    if (++errorsInRow_ <= kErrorCeiling) return true;
    abort(1322); // "Transfer Aborted Error Count Exceeded"
    return false;
}

void ZmodemEngine::abort(int messageId, std::string_view extra) {
    // A cancel must not wait behind data the other side will throw away.
    out_.clear();
    link_.discardOutput();
    sendCancel();
    if (messageId != 0) status(messageId, extra);
    finish();
}

void ZmodemEngine::finish() {
    if (done_) return;
    onFinish();
    done_ = true;
    doneAt_ = clock_;
}

void ZmodemEngine::fallBack() {
    fallback_ = Fallback::ToYmodem;
    finish();
}

} // namespace telvora::transfer::zmodem
