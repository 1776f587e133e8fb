// The Qt forms of the open, save-as and password dialogs: each builds its template with
// the dialog builder and runs the core procedure (session/session_dialog_procs.h).
#pragma once
#include "session/session_dialog_procs.h"

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace telvora::session {

// File > Open Session. directory is where the dialog starts and, afterwards, where it
// ended. True when a file became the current session (the caller applies it).
bool RunOpenSessionDialog(QWidget* parent, CurrentSession& current, std::string& directory,
                          base::Host& host);

// The session editor's Save As: the target to write, with copy's protection set; nothing
// on Cancel.
std::optional<SaveAsTarget> RunSaveAsDialog(QWidget* parent, SessionRecord& copy,
                                            const std::string& name,
                                            const std::string& sessionDirectory, base::Host& host);

// The password of a protected file the session editor loads. True with the file's record
// and entries once the password matched.
bool RunPasswordDialog(QWidget* parent, const std::string& path, SessionRecord& record,
                       std::vector<PhoneEntry>& entries, base::Host& host);

} // namespace telvora::session
