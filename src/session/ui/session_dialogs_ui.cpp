// Open, save-as and password dialogs through the dialog builder.
#include "session/ui/session_dialogs_ui.h"

#include "dialogs/ui/built_dialog.h"

namespace telvora::session {

bool RunOpenSessionDialog(QWidget* parent, CurrentSession& current, std::string& directory,
                          base::Host& host) {
    OpenSessionProcedure proc(current, directory, host);
    const int result = dialogs::runBuiltInDialog("OPENSESSION", proc, parent);
    // The directory is copied back whatever the result, so a cancelled dialog still remembers
    // where it ended.
    directory = proc.directory();
    return result == dialogs::IdOk;
}

std::optional<SaveAsTarget> RunSaveAsDialog(QWidget* parent, SessionRecord& copy,
                                            const std::string& name,
                                            const std::string& sessionDirectory, base::Host& host) {
    SaveAsProcedure proc(copy, name, sessionDirectory, host);
    // Any result other than OK, not only Cancel, gives no target.
    if (dialogs::runBuiltInDialog("SAVE", proc, parent) != dialogs::IdOk) return std::nullopt;
    return proc.target();
}

bool RunPasswordDialog(QWidget* parent, const std::string& path, SessionRecord& record,
                       std::vector<PhoneEntry>& entries, base::Host& host) {
    PasswordProcedure proc(path, host);
    if (dialogs::runBuiltInDialog("PASSWORD", proc, parent) != dialogs::IdOk) return false;
    // record and entries are written only on OK; entries are moved out of the procedure, not
    // copied.
    record = proc.record;
    entries = std::move(proc.entries);
    return true;
}

} // namespace telvora::session
