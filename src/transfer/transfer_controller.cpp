#include "transfer/transfer_controller.h"

#include "shell/program.h"

namespace telvora::transfer {

TransferController::TransferController(shell::Program& program, TransferSession::Clock clock)
    : program_(program), clock_(std::move(clock)) {
    for (int state : shell::state::TransferStates)
        program_.dispatcher().setStep(state, [this] { step(); });
    program_.transferRunning = [this] { return running(); };
    program_.abortTransferOnCarrierLoss = [this] {
        if (running()) session_->abort(messageId(Result::CarrierLost));
    };
}

TransferController::~TransferController() {
    for (int state : shell::state::TransferStates)
        program_.dispatcher().setStep(state, nullptr);
    program_.transferRunning = nullptr;
    program_.abortTransferOnCarrierLoss = nullptr;
    if (program_.lineClaimed()) program_.releaseLine(this);
}

// The activity state follows the session, but never over a state the dispatcher stands
// in meanwhile (the carrier check keeps its own until the carrier is back or lost).
void TransferController::followSession() {
    auto& activity = program_.activity();
    if (running() && shell::state::isTransferState(activity.state))
        activity.state = session_->activityState();
}

bool TransferController::start(const TransferRequest& request) {
    comm::Line* line = program_.line();
    if (!line || running() || !program_.claimLine(this)) return false;
    retired_ = std::move(session_);
    session_ = std::make_unique<TransferSession>(*line, program_.host(), clock_);
    session_->setView(view_);
    session_->setOnFinished([this] { finished(); });
    auto& start = program_.toggles()[base::Toggle::Start];
    start.disabled = true;
    TransferRequest r = request;
    // What the host sends while text goes out (its echo) is shown as local text is:
    // capture and a waiting macro see it; the line monitor has seen it on the line.
    if (r.ascii && !r.ascii->shown)
        r.ascii->shown = [this](std::span<const std::uint8_t> b) { program_.showLocal(b); };
    if (!session_->start(r)) return false; // finished() has put everything back
    program_.activity().state = session_->activityState();
    program_.host().stateChanged();
    return true;
}

bool TransferController::startDownload(Protocol protocol) {
    TransferRequest req;
    req.protocol = protocol;
    req.direction = Direction::Receive;
    const auto& s = program_.settings();
    req.downloadDir = s.downloadDir.empty() ? "." : s.downloadDir;
    req.transferDir = req.downloadDir;
    req.backup = s.backup;
    return start(req);
}

void TransferController::cancel() {
    if (running()) session_->cancel();
}

void TransferController::stopForExit() {
    retired_.reset();
    session_.reset(); // the session stops its engine, which closes its files
    if (program_.lineClaimed()) program_.releaseLine(this);
}

std::size_t TransferController::take(std::span<const std::uint8_t> bytes) {
    if (!running()) return 0;
    const std::size_t n = session_->take(bytes);
    followSession();
    return n;
}

void TransferController::lineWritable() {
    if (!running()) return;
    session_->pump();
    followSession();
}

void TransferController::step() {
    if (!session_) return;
    session_->tick();
    followSession();
}

// The session has ended (its own call may still be on the stack: it stays alive).
void TransferController::finished() {
    // A B+ parameter exchange leaves the last transfer's result as it was.
    if (session_->endedQuietly()) std::swap(session_, retired_);
    program_.releaseLine(this);
    program_.toggles()[base::Toggle::Start].disabled = false;
    auto& activity = program_.activity();
    activity.state = program_.line() ? shell::state::Terminal : shell::state::Idle;
    program_.host().stateChanged();
    if (onFinished) onFinished();
}

} // namespace telvora::transfer
