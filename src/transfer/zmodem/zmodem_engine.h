// What the ZModem sender and receiver share: options, the output queue towards the Link,
// the tick clock and deadline, the status messages that make the result, and the
// YModem fallback signal.
#pragma once
#include "base/out_queue.h"
#include "transfer/engine_io.h"
#include "transfer/zmodem/frame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::transfer::zmodem {

struct Options {
    // Line speed in bits per second: the sender uses 256-byte subpackets below 4800
    // baud, 1024-byte ones from 4800 up.
    std::uint32_t baud = 115200;
    // Overrides the subpacket size when not 0 (at most kMaxSubpacket).
    std::size_t subpacketSize = 0;
    // Offer (receiver) or use when offered (sender) 32-bit CRC frames.
    bool crc32 = true;
    // Starts (true) or ends (false) a break on the line, for the attention string's FDh.
    // Empty: no break is sent.
    std::function<void(bool on)> lineBreak;
};

// Set when the engine ends because the other side speaks only XModem/YModem. The owner
// then runs its YModem engine (batch, 1024-byte blocks) in the same direction; bytes the
// ZModem engine did not take in feed belong to that engine.
enum class Fallback : std::uint8_t { None, ToYmodem };

// More errors than this in a row, with no data getting through between them, end the
// transfer with 1322: a line that damages every subpacket must not loop for ever.
inline constexpr std::uint32_t kErrorCeiling = 20;

// Header positions are 32 bits wide: the last position a transfer can name. A file that
// would need a larger one ends the transfer before any byte lands in the wrong place.
inline constexpr std::uint64_t kLastPosition = 0xFFFFFFFFu;
// The extra text shown with the message that ends such a transfer.
std::string tooLargeText(std::string_view name);

class ZmodemEngine : public Engine {
public:
    std::size_t feed(std::span<const std::uint8_t> bytes) override;
    base::Step pump() override;
    void tick() override;
    void cancel() override { cancelRequested_ = true; }
    bool outputWaiting() const override { return !out_.empty(); }
    void stop() override;
    // Over once the last bytes are out, or when the line took nothing for 5 seconds.
    bool finished() const override { return done_ && (out_.empty() || stuck_); }
    Result result() const override { return result_; }
    const Progress& progress() const override { return progress_; }
    Fallback fallback() const { return fallback_; }
    std::optional<Protocol> fallbackProtocol() const override {
        if (fallback_ == Fallback::ToYmodem) return Protocol::YModem;
        return std::nullopt;
    }

protected:
    ZmodemEngine(base::Link& link, Reporter& reporter, const Options& opts);

    // Engine-specific halves of feed, pump and tick.
    virtual std::size_t take(std::span<const std::uint8_t> bytes) = 0;
    virtual bool produce() { return false; } // adds output; false when it has nothing
    virtual void onTick() = 0;
    virtual void onCancel() = 0;
    virtual void onFinish() = 0; // releases the open file, if any

    void sendHex(FrameType t, std::uint32_t position);
    void sendHex(const Header& h);
    void sendBin(const Header& h, HeaderForm form);
    void sendSubpacket(std::span<const std::uint8_t> data, FrameEnd end, HeaderForm form);
    void sendRaw(std::span<const std::uint8_t> bytes);
    void sendCancel();
    std::size_t queued() const { return out_.size(); }

    void arm(std::uint32_t ticks) { deadline_ = clock_ + ticks; }
    bool expired() const { return clock_ >= deadline_; }

    // A status-line message; ids 1300..1339 also become the result.
    void status(int messageId, std::string_view extra = {});
    void xfer(XferStatus k);
    // Counts an error and shows k. Past the ceiling it aborts with 1322 and returns false:
    // the caller then sends nothing more.
    [[nodiscard]] bool countError(XferStatus k);
    // Data got through: the errors before it no longer count towards the ceiling.
    void progressed() { errorsInRow_ = 0; }
    std::uint32_t errorsInRow() const { return errorsInRow_; }
    // Drops unsent output, sends the cancel sequence, shows messageId (0: none) with
    // extra, ends.
    void abort(int messageId, std::string_view extra = {});
    void finish();
    void fallBack();

    base::Link& link_;
    Reporter& reporter_;
    Options opts_;
    Escaper esc_;
    HeaderReader headers_;
    Progress progress_;
    std::uint32_t clock_ = 0;
    std::uint32_t deadline_ = 0;
    bool cancelRequested_ = false;
    bool cancelHandled_ = false;
    bool done_ = false;

private:
    void queue(); // moves the encoded scratch_ to the output

    base::OutQueue out_;
    std::vector<std::uint8_t> scratch_;
    std::uint32_t doneAt_ = 0;
    std::uint32_t errorsInRow_ = 0;
    bool stuck_ = false;
    Result result_ = Result::None;
    Fallback fallback_ = Fallback::None;
};

} // namespace telvora::transfer::zmodem
