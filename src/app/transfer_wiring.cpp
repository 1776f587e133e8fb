/*
 * Hooks Send File, Receive File and Change Protocol to the window and drives transfers through
 * controller_. The controller's view is a progress window whose cancel button calls
 * controller_.cancel(). Send and receive first ask their dialogs, with a context taken from the
 * session and the settings. They do nothing while a transfer runs or when the dialog is declined.
 */
#include "app/transfer_wiring.h"

#include "base/string_table.h"
#include "session/session_limits.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "transfer/protocol.h"
#include "transfer/ui/progress_window.h"
#include "transfer/ui/transfer_commands.h"

namespace telvora::app {

TransferWiring::TransferWiring(shell::MainWindow& window)
    : QObject(&window), window_(window), controller_(window.program()) {
    progress_ =
        std::make_unique<transfer::ui::ProgressWindow>(&window, [this] { controller_.cancel(); });
    controller_.setView(progress_.get());
    window.setCommandHandler(shell::cmd::SendFile, [this] { sendFile(); });
    window.setCommandHandler(shell::cmd::ReceiveFile, [this] { receiveFile(); });
    window.setCommandHandler(shell::cmd::ChangeProtocol, [this] { changeProtocol(); });
}

// Defined here, where ProgressWindow is a complete type, because std::unique_ptr must be able to
// destroy it.
TransferWiring::~TransferWiring() = default;

namespace {
transfer::ui::CommandContext contextOf(shell::Program& p) {
    transfer::ui::CommandContext c;
    // A record index that maps to no protocol keeps the context's own default. An empty download
    // directory becomes ".".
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

bool TransferWiring::start(const transfer::TransferRequest& request) {
    return controller_.start(request);
}

void TransferWiring::changeProtocol() {
    auto& record = window_.program().session().record;
    auto current = transfer::protocolFromIndex(session::Protocol(record));
    // The dialog opens on ZModem when the record's index maps to no protocol.
    auto chosen =
        transfer::ui::changeProtocolCommand(&window_, current.value_or(transfer::Protocol::ZModem));
    if (!chosen) return;
    record.protocol = static_cast<std::uint8_t>(transfer::indexOf(*chosen));
    // The menu's transfer commands and the auto-start detectors follow the new protocol.
    window_.program().sessionChanged();
    window_.stateChanged();
}

} // namespace telvora::app
