/*
 * Connects the main window's Send ASCII and Receive ASCII commands to the program's transfer
 * controller. The constructor registers one handler for each command. Each handler checks for a
 * line and an idle controller, runs a built-in dialog, then passes the chosen directory and name
 * to sendAscii or receiveAscii. Those two build a TransferRequest carrying the ASCII options and
 * hand it to TransferWiring::start.
 */
#include "app/ascii_wiring.h"

#include "app/transfer_wiring.h"
#include "base/message_ids.h"
#include "base/string_table.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "transfer/ascii_dialogs.h"

#include <fstream>

namespace telvora::app {

namespace fs = std::filesystem;

namespace {

// An empty directory setting becomes ".", so the dialog always gets a starting folder.
std::string dirOr(const std::string& dir) {
    return dir.empty() ? std::string(".") : dir;
}
} // namespace

AsciiWiring::AsciiWiring(shell::MainWindow& window, TransferWiring& transfers)
    : window_(window), transfers_(transfers) {
    // The handlers capture this, so this object must stay alive while the window can still run
    // these commands.
    window.setCommandHandler(shell::cmd::SendAscii, [this] { sendAsciiCommand(); });
    window.setCommandHandler(shell::cmd::ReceiveAscii, [this] { receiveAsciiCommand(); });
}

bool AsciiWiring::sendAscii(const fs::path& dir, const std::string& name, bool showProgress) {
    auto& program = window_.program();
    if (!program.line() || transfers_.running()) return false;
    const fs::path path = dir / name;
    // Opening the file first means an unreadable file gets a CannotOpenFile box and a false return
    // instead of a transfer start.
    if (!std::ifstream(path, std::ios::binary)) {
        program.host().messageBox(base::BoxKind::Ok, base::msg::CannotOpenFile,
                                  base::composeMessage(base::msg::CannotOpenFile, path.string()));
        return false;
    }
    transfer::TransferRequest req;
    req.direction = transfer::Direction::Send;
    req.transferDir = dir;
    req.names = {name};
    req.showProgress = showProgress;
    transfer::AsciiParts ascii;
    // Pacing is read from the current session record on every call, so session changes apply to
    // the next send.
    ascii.send = transfer::asciiSendOptionsOf(program.session().record);
    req.ascii = std::move(ascii);
    return transfers_.start(req);
}

bool AsciiWiring::receiveAscii(const fs::path& dir, const std::string& name, bool showProgress) {
    auto& program = window_.program();
    if (!program.line() || transfers_.running()) return false;
    transfer::TransferRequest req;
    req.direction = transfer::Direction::Receive;
    req.transferDir = dir;
    // Both directories are set to dir, so either field leads to dir/name.
    req.downloadDir = dir;
    req.names = {name};
    req.showProgress = showProgress;
    transfer::AsciiParts ascii;
    // receiveOptions_ is the same member the ASCIIRCV dialog is built with in receiveAsciiCommand.
    ascii.receive = receiveOptions_;
    req.ascii = std::move(ascii);
    return transfers_.start(req);
}

void AsciiWiring::sendAsciiCommand() {
    auto& program = window_.program();
    // Checked before the dialog so it never opens when no transfer could start; sendAscii checks
    // again.
    if (!program.line() || transfers_.running()) return;
    transfer::ReplayFileProc proc(transfer::ReplayFileProc::Mode::SendAscii,
                                  dirOr(program.settings().captureDir), program.host());
    auto t = dialogs::builtInDialog("REPLAY");
    // Without a REPLAY template the command does nothing.
    if (!t) return;
    t->caption = "Send ASCII File";
    t->helpContext = 514;
    dialogs::BuiltDialog dialog(*t, &proc, &window_);
    if (dialog.run() != dialogs::IdOk) return;
    // The dialog's full path is split back into directory and file name, and showProgress takes
    // its default of true.
    sendAscii(proc.path().parent_path(), proc.path().filename().string());
}

void AsciiWiring::receiveAsciiCommand() {
    auto& program = window_.program();
    if (!program.line() || transfers_.running()) return;
    transfer::AsciiReceiveProc proc(receiveOptions_, dirOr(program.settings().downloadDir),
                                    program.host());
    // A cancel leaves without a transfer.
    if (dialogs::runBuiltInDialog("ASCIIRCV", proc, &window_) != dialogs::IdOk) return;
    receiveAscii(proc.directory(), proc.name());
}

} // namespace telvora::app
