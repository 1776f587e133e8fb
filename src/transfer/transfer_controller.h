// The one owner of file transfers in the running program, for every protocol: it starts a
// transfer on the open line (from the File menu, an auto-start detector or a macro),
// claims the received stream for it, runs it from the line and from the tick dispatcher's
// transfer states, keeps the toggles and the activity state, ends it on carrier loss, and
// hands the line back to the terminal with whatever the host sent after the transfer.
// The windows only display it (progress window, menus).
#pragma once
#include "comm/line.h"
#include "transfer/transfer_session.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace telvora::shell {
class Program;
}

namespace telvora::transfer {

class TransferController : public comm::LineOwner {
public:
    explicit TransferController(shell::Program& program, TransferSession::Clock clock = {});
    ~TransferController() override;
    TransferController(const TransferController&) = delete;
    TransferController& operator=(const TransferController&) = delete;

    void setView(ProgressView* view) { view_ = view; }

    // Starts a transfer on the open line. False when none could start (no line, one runs
    // already, the line is claimed by another owner, or the engine ended at once with
    // its message shown).
    bool start(const TransferRequest& request);
    // A download the host started (auto-start): batch receive into the download
    // directory with the program's backup setting.
    bool startDownload(Protocol protocol);
    // The progress window's Cancel.
    void cancel();
    // The program is closing: a running transfer stops at once, nothing more is sent, its
    // files are closed (a partial download is kept) and the line is released. Called
    // while everything its engine may use (B+ host files) still exists.
    void stopForExit();
    bool running() const { return session_ && session_->running(); }

    // The last transfer's result code (what macros read) and message; 246 and 0 before
    // any transfer.
    std::uint8_t resultCode() const { return session_ ? session_->resultCode() : 246; }
    int lastMessage() const { return session_ ? session_->lastMessage() : 0; }
    const TransferSession* session() const { return session_.get(); }

    // Called once a transfer has ended and the terminal has the line again.
    std::function<void()> onFinished;

    // comm::LineOwner: the received stream while a transfer runs.
    std::size_t take(std::span<const std::uint8_t> bytes) override;
    void lineWritable() override;
    bool wantsWrite() const override { return session_ && session_->wantsWrite(); }
    std::optional<int> wakeInMs() const override {
        return running() ? session_->wakeInMs() : std::nullopt;
    }

private:
    void step();
    void followSession();
    void finished();

    shell::Program& program_;
    TransferSession::Clock clock_;
    ProgressView* view_ = nullptr;
    std::unique_ptr<TransferSession> session_;
    // Replaced sessions live until the next start: one may end inside its own call.
    std::unique_ptr<TransferSession> retired_;
};

} // namespace telvora::transfer
