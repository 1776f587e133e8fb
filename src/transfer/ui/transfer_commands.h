// The File menu's transfer commands as the main window calls them: Send File (204),
// Receive File (205) and Change Protocol (206). Each runs its dialog and returns what
// the user chose; starting the transfer is left to the caller (TransferSession::start).
#pragma once
#include "base/host.h"
#include "transfer/transfer_session.h"

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace telvora::transfer::ui {

struct CommandContext {
    Protocol protocol = Protocol::XModem; // the session field `protocol`
    std::filesystem::path downloadDir;    // "DownLoadDir"
    bool backup = false;                  // "Backup"
    std::string typedName;                // the typed-name buffer
};

// Send File: nothing when cancelled or when the protocol is CIS-B+ (message 4055 has been
// shown). The request's protocol is the one chosen in the dialog.
std::optional<TransferRequest> sendFileCommand(QWidget* parent, base::Host& host,
                                               const CommandContext& c);
// Receive File: the dialog only for the XModem family; the batch protocols start at once.
std::optional<TransferRequest> receiveFileCommand(QWidget* parent, base::Host& host,
                                                  const CommandContext& c);
// Change Protocol: the new protocol, or nothing when cancelled.
std::optional<Protocol> changeProtocolCommand(QWidget* parent, Protocol current);

} // namespace telvora::transfer::ui
