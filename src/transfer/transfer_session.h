// One file transfer from start to end: prepares the port, makes the files and the engine,
// drives the engine from the line and the tick, shows progress, and finishes (port
// settings back, beep, progress window closed, result code) with the activity state back
// at Terminal (10).
//
// The owner hands it the received bytes (take(), as the line's claimant), calls pump()
// whenever the line has room and tick() on every 55 ms tick; none ever waits. The end
// drains the transmit queue for at most kEndWait ticks, in state 330, instead of blocking.
// Bytes the engine did not take (what the host sent after the transfer) stay with the
// caller, who hands them back to the terminal.
#pragma once
#include "base/host.h"
#include "platform/serial_port.h"
#include "transfer/engine_factory.h"
#include "transfer/engine_io.h"
#include "transfer/progress_model.h"
#include "transfer/protocol.h"
#include "transfer/serial_link.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace telvora::transfer {

namespace bplus {
struct Context;
}

struct TransferRequest {
    Protocol protocol = Protocol::XModem;
    Direction direction = Direction::Send;
    // Send: where the names of the list are opened. XModem-family receive: where the one
    // file named in names[0] is created.
    std::filesystem::path transferDir;
    std::vector<std::string> names;
    // Batch receive: where files named by the sender go.
    std::filesystem::path downloadDir;
    bool backup = false;      // keep existing files, new ones get a '$' name
    bool showProgress = true; // open the progress window
    // B+ (the host chooses the direction): the link's state, kept between transfers, and
    // the files the host may name. The progress window opens when a file begins.
    const bplus::Context* bplus = nullptr;
    // Set: an ASCII transfer of names[0] in transferDir. The line keeps the session's
    // settings (plain text needs no 8-bit line) and the protocol is not used.
    std::optional<AsciiParts> ascii;
};

// The progress window as the session drives it (Qt: transfer/ui/progress_window.h).
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void open(const ProgressSnapshot& s) = 0;
    virtual void update(const ProgressSnapshot& s) = 0;
    virtual void close() = 0;
};

class TransferSession : private Reporter {
public:
    // Activity states the session stands in besides its engine's own.
    static constexpr int kEndingState = 330;
    // Ticks the end waits for the transmit queue to drain (about 5 seconds).
    static constexpr int kEndWait = 91;

    using Clock = std::function<std::uint64_t()>; // milliseconds, monotonic

    TransferSession(platform::SerialPort& port, base::Host& host, Clock clock = {});
    ~TransferSession() override;
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    void setView(ProgressView* view) { view_ = view; }
    // Called once the transfer has finished (state back to 10).
    void setOnFinished(std::function<void()> f) { onFinished_ = std::move(f); }

    // StartSend / StartReceive. False when the transfer did not start (a message has been
    // shown and everything is back as it was), or another one runs.
    bool start(const TransferRequest& req);
    // Received bytes for the engine; returns how many it took (none once it has ended).
    std::size_t take(std::span<const std::uint8_t> bytes);
    // Runs the engine while the line has room; bounded, never waits.
    void pump();
    // One 55 ms tick: time-outs, the end's drain, the rate.
    void tick();
    // The progress window's Cancel: the engine sends its cancel sequence and ends.
    void cancel();
    // Ends at once with a message (1315 when the carrier is lost): nothing more is sent,
    // the partial file is kept.
    void abort(int messageId);

    bool running() const { return phase_ == Phase::Running || phase_ == Phase::Ending; }
    // 0 before any transfer, the engine's state while it runs, 330 while the end drains,
    // 10 once finished.
    int activityState() const;
    // True when the engine has bytes the port did not take (watch for writability).
    bool wantsWrite() const {
        return phase_ == Phase::Running && (!outIdle_ || engine_->outputWaiting());
    }
    // Milliseconds until a held answer is due (pump() then sends it); none = none held.
    std::optional<int> wakeInMs() const;
    // The byte macros read: 0 complete, else the last 13xx message - 1310; 246 = none.
    std::uint8_t resultCode() const { return resultCodeOfMessage(lastMessage_); }
    int lastMessage() const { return lastMessage_; }
    // The engine ended without a transfer (the B+ parameter exchange): no result.
    bool endedQuietly() const { return engine_ && engine_->endedQuietly(); }
    ProgressSnapshot snapshot() const;
    const Engine* engine() const { return engine_.get(); }

private:
    enum class Phase : std::uint8_t { Idle, Running, Ending, Finished };

    void statusLine(int messageId, std::string_view extra) override;
    void xferStatus(XferStatus k) override;
    void fileBegins(const FileInfo& info) override;

    void prepare();
    void openView();
    bool makeEngine();
    void engineDone();
    void finish();
    void updateRate();
    bool answerHeld();
    std::uint64_t now() const;

    platform::SerialPort& port_;
    base::Host& host_;
    Clock clock_;
    SerialLink link_;
    ProgressView* view_ = nullptr;
    std::function<void()> onFinished_;

    TransferRequest req_;
    std::unique_ptr<FileSource> source_;
    std::unique_ptr<FileSink> sink_;
    std::unique_ptr<Engine> engine_;
    Phase phase_ = Phase::Idle;
    platform::LineSettings saved_;
    bool viewOpen_ = false;
    bool outIdle_ = true;
    int endTicks_ = 0;
    int lastMessage_ = 0;
    RateClock rateClock_;
    std::optional<RateFigures> rate_;
    bool fellBack_ = false;
    // When the engine's held answer was first seen (milliseconds of now()).
    std::optional<std::uint64_t> holdSince_;
};

} // namespace telvora::transfer
