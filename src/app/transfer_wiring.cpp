#include "app/transfer_wiring.h"

#include "session/session_limits.h"
#include "shell/string_table.h"
#include "shell/ui/main_window.h"
#include "transfer/protocol.h"
#include "transfer/transfer_session.h"
#include "transfer/ui/progress_window.h"
#include "transfer/ui/transfer_commands.h"

#include <QSocketNotifier>

namespace telvora::app {

TransferWiring::TransferWiring(shell::MainWindow& window) : QObject(&window), window_(window) {
    auto& program = window.program();
    window.setCommandHandler(204, [this] { sendFile(); });
    window.setCommandHandler(205, [this] { receiveFile(); });
    window.setCommandHandler(206, [this] { changeProtocol(); });
    program.transferRunning = [this] { return running(); };
    program.abortTransferOnCarrierLoss = [this] {
        if (session_) session_->abort(1315);
    };
    window.addTickListener([this] { tick(); });
}

TransferWiring::~TransferWiring() {
    window_.program().transferRunning = nullptr;
    window_.program().abortTransferOnCarrierLoss = nullptr;
}

bool TransferWiring::running() const {
    return session_ && session_->running();
}

namespace {
transfer::ui::CommandContext contextOf(shell::Program& p) {
    transfer::ui::CommandContext c;
    c.protocol =
        transfer::protocolFromIndex(session::Protocol(p.session().record)).value_or(c.protocol);
    c.downloadDir = p.settings().downloadDir.empty() ? "." : p.settings().downloadDir;
    c.backup = p.settings().backup;
    return c;
}
} // namespace

void TransferWiring::sendFile() {
    if (running()) return;
    auto req = transfer::ui::sendFileCommand(&window_, window_, contextOf(window_.program()));
    if (req) start(*req);
}

void TransferWiring::receiveFile() {
    if (running()) return;
    auto req = transfer::ui::receiveFileCommand(&window_, window_, contextOf(window_.program()));
    if (req) start(*req);
}

void TransferWiring::startZmodemDownload() {
    if (running()) return;
    auto c = contextOf(window_.program());
    transfer::TransferRequest req;
    req.protocol = transfer::Protocol::ZModem;
    req.direction = transfer::Direction::Receive;
    req.downloadDir = c.downloadDir;
    req.transferDir = c.downloadDir;
    req.backup = c.backup;
    // Started from inside the receive pass: begin once it has returned.
    QMetaObject::invokeMethod(
        this, [this, req] { start(req); }, Qt::QueuedConnection);
}

void TransferWiring::changeProtocol() {
    auto& record = window_.program().session().record;
    auto current = transfer::protocolFromIndex(session::Protocol(record));
    auto chosen =
        transfer::ui::changeProtocolCommand(&window_, current.value_or(transfer::Protocol::ZModem));
    if (!chosen) return;
    record.protocol = static_cast<std::uint8_t>(transfer::indexOf(*chosen));
    if (window_.program().port()) {
        window_.program().menus().setText(204, shell::str(4100 + record.protocol));
        window_.program().menus().setText(205, shell::str(4200 + record.protocol));
    }
    window_.stateChanged();
}

bool TransferWiring::start(const transfer::TransferRequest& request) {
    auto& program = window_.program();
    auto* port = program.port();
    if (!port || running()) return false;
    session_ = std::make_unique<transfer::TransferSession>(*port, window_);
    progress_ = std::make_unique<transfer::ui::ProgressWindow>(&window_, [this] {
        if (session_) session_->cancel();
    });
    session_->setView(progress_.get());
    session_->setOnFinished([this] { finished(); });
    program.toggles()[shell::Toggle::Start].disabled = true;
    if (!session_->start(request)) {
        program.toggles()[shell::Toggle::Start].disabled = false;
        session_.reset();
        progress_.reset();
        window_.stateChanged();
        return false;
    }
    program.activity().state = session_->activityState();
    if (port->fd() >= 0) {
        readable_ = new QSocketNotifier(port->fd(), QSocketNotifier::Read, this);
        connect(readable_, &QSocketNotifier::activated, this, [this] { service(); });
        writable_ = new QSocketNotifier(port->fd(), QSocketNotifier::Write, this);
        writable_->setEnabled(false);
        connect(writable_, &QSocketNotifier::activated, this, [this] { service(); });
    }
    window_.stateChanged();
    return true;
}

void TransferWiring::service() {
    if (!running()) return;
    session_->service();
    if (session_) {
        window_.program().activity().state = session_->activityState();
        if (writable_) writable_->setEnabled(session_->wantsWrite());
    }
}

void TransferWiring::tick() {
    if (!session_) return;
    session_->tick();
    service();
}

void TransferWiring::finished() {
    delete readable_;
    delete writable_;
    auto& program = window_.program();
    program.toggles()[shell::Toggle::Start].disabled = false;
    if (program.port()) program.activity().state = shell::state::Terminal;
    // The session object is still on the stack of its own call: free it afterwards.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (session_ && !session_->running()) {
                session_.reset();
                progress_.reset();
            }
        },
        Qt::QueuedConnection);
    window_.stateChanged();
}

} // namespace telvora::app
