// Running the transfer dialogs for the File menu.
#include "transfer/ui/transfer_commands.h"

#include "dialogs/ui/built_dialog.h"
#include "transfer/transfer_dialogs.h"

namespace telvora::transfer::ui {

namespace {
// 4055 "CompuServe B+ is only initated by Host System!"
constexpr int kHostOnlyMessage = 4055;

// Only CIS B+ is refused. Its message box is shown here, and true tells the caller to return
// nothing.
bool refusedForBPlus(base::Host& host, Protocol p) {
    if (p != Protocol::CisBPlus) return false;
    host.messageBox(base::BoxKind::Ok, kHostOnlyMessage, {});
    return true;
}
} // namespace

std::optional<TransferRequest> sendFileCommand(QWidget* parent, base::Host& host,
                                               const CommandContext& c) {
    if (refusedForBPlus(host, c.protocol)) return std::nullopt;
    SendFileProc proc(c.protocol, c.downloadDir, c.typedName);
    // Any result other than IdOk, such as a cancel, ends the command with nothing.
    if (dialogs::runBuiltInDialog("SEND", proc, parent) != dialogs::IdOk) return std::nullopt;
    TransferRequest r;
    // The protocol comes from the dialog and may differ from c.protocol.
    r.protocol = proc.protocol();
    r.direction = Direction::Send;
    r.transferDir = proc.directory();
    r.names = proc.names();
    // downloadDir stays the configured one, while transferDir is the directory picked in the
    // dialog.
    r.downloadDir = c.downloadDir;
    r.backup = c.backup;
    return r;
}

std::optional<TransferRequest> receiveFileCommand(QWidget* parent, base::Host& host,
                                                  const CommandContext& c) {
    if (refusedForBPlus(host, c.protocol)) return std::nullopt;
    TransferRequest r;
    r.protocol = c.protocol;
    r.direction = Direction::Receive;
    r.downloadDir = c.downloadDir;
    // transferDir defaults to the download directory and is replaced only when the dialog runs.
    r.transferDir = c.downloadDir;
    r.backup = c.backup;
    // When receiverGetsNames holds, the request is returned at once, with no dialog and no names.
    if (receiverGetsNames(c.protocol)) return r;
    ReceiveFileProc proc(c.protocol, c.downloadDir, c.typedName, host);
    if (dialogs::runBuiltInDialog("RECV", proc, parent) != dialogs::IdOk) return std::nullopt;
    r.protocol = proc.protocol();
    r.transferDir = proc.directory();
    // The receive dialog yields exactly one name.
    r.names = {proc.name()};
    return r;
}

std::optional<Protocol> changeProtocolCommand(QWidget* parent, Protocol current) {
    ChangeProtocolProc proc(current);
    // Nothing is returned on cancel, so the caller keeps `current`.
    if (dialogs::runBuiltInDialog("CHGPROTO", proc, parent) != dialogs::IdOk) return std::nullopt;
    return proc.chosen();
}

} // namespace telvora::transfer::ui
