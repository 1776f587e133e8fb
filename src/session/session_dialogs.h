// What the open, save-as and password dialogs decide, without their windows: the Qt
// dialogs only read controls, call these, and show what they return.
#pragma once
#include "session/current_session.h"
#include "session/session_file.h"

#include <string>
#include <string_view>

namespace telvora::session {

// The name typed in the open dialog (OK or a double-click on a file).
struct OpenNameRequest {
    enum class Action {
        ChangeDirectory, // empty name part: only the directory changes
        NewPattern,      // "*" or "?" in the name part: list those files, open nothing
        OpenFile,
    };
    Action action = Action::OpenFile;
    std::string directory; // the directory to show next (absolute when current was)
    std::string pattern;   // NewPattern
    std::string fileName;  // OpenFile: ".tsf" added when the name had no extension
};
OpenNameRequest ResolveOpenName(std::string_view typed, std::string_view currentDirectory);

// The open dialog shows a preview for names with the extension "tsf", any case.
bool WantsPreview(std::string_view fileName);

// Opens directory/fileName as the current session. The password (at most 11 characters
// count) is checked when the file is protected. Failures show their message; a wrong
// password shows "Incorrect Password - " with the file name, never the typed text.
// false: the dialog stays open.
bool OpenFromDialog(CurrentSession& current, const std::string& directory,
                    const std::string& fileName, std::string_view password, base::Host& host);

// The name typed in the save-as dialog: a name without "/" or "\" goes into the session
// directory; the name part is lower-cased, as session file names are stored, and ".tsf"
// is added to one without ".". A typed directory keeps its case (Linux directories are
// told apart by it).
struct SaveAsTarget {
    std::string directory;
    std::string fileName;
    std::string path() const;
};
SaveAsTarget ResolveSaveAsName(std::string_view typed, std::string_view sessionDirectory);

// OK in the save-as dialog: asks before replacing an existing file (found whatever its
// case; the target then takes its name), proves that the directory takes a new file,
// then sets passwordProtected and sessionPassword (at most 10 characters) in copy.
// false: the dialog stays open and copy is unchanged.
bool ConfirmSaveAs(SaveAsTarget& target, bool protect, std::string_view password,
                   SessionRecord& copy, base::Host& host);

// OK in the password dialog: re-reads path and checks typed. false: the dialog stays
// open (the failure has been shown).
bool CheckPasswordDialog(const std::string& path, std::string_view typed, SessionRecord& record,
                         std::vector<PhoneEntry>& entries, base::Host& host);

} // namespace telvora::session
