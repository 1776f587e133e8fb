// Decisions of the open, save-as and password dialogs.
#include "session/session_dialogs.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "platform/atomic_file.h"
#include "platform/dos_names.h"
#include "session/file_names.h"
#include "session/session_password.h"

#include <filesystem>

namespace telvora::session {
namespace {

// Joins a relative part onto current, then normalises lexically without touching the disk, and
// drops a trailing slash except on the root "/"; for example, part "../logs/" with current
// "/home/a/sessions" gives "/home/a/logs/" after lexically_normal, then "/home/a/logs".
std::string Directory(std::string_view part, std::string_view current) {
    namespace fs = std::filesystem;
    fs::path p(std::string{part});
    if (p.is_relative()) p = fs::path(std::string{current}) / p;
    std::string s = p.lexically_normal().string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Whether a new file can be made in directory, proved with a probe file that is removed
// again. The old session file is not touched before the real save replaces it.
bool CanCreateIn(const std::string& directory) {
    // An empty directory means the working directory; the probe is written empty with mode 0600.
    const std::string probe = JoinPath(directory.empty() ? "." : directory, ".telvora-probe.tsf");
    if (!platform::replaceFile(probe, "", 0600)) return false;
    // The error_code overload does not throw, and a failed remove is ignored because the directory
    // has already accepted a new file.
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return true;
}

} // namespace

// The directory part is resolved against currentDirectory. An empty name part only changes
// directory, and a name with "*" or "?" becomes the new list pattern. Any other name is a file to
// open, so with current "/s", directory "sub" and name "dial", the result is OpenFile "dial.tsf"
// in "/s/sub".
OpenNameRequest ResolveOpenName(std::string_view typed, std::string_view currentDirectory) {
    const PathParts parts = SplitPath(SlashSeparated(typed));
    OpenNameRequest r;
    r.directory = parts.directory.empty() ? std::string(currentDirectory)
                                          : Directory(parts.directory, currentDirectory);
    if (parts.name.empty()) {
        r.action = OpenNameRequest::Action::ChangeDirectory;
    } else if (parts.name.find_first_of("*?") != std::string::npos) {
        r.action = OpenNameRequest::Action::NewPattern;
        r.pattern = parts.name;
    } else {
        r.fileName = parts.name;
        // Any dot counts as an extension, so "my.session" and "dial.txt" are kept as typed.
        if (r.fileName.find('.') == std::string::npos) r.fileName += ".tsf";
    }
    return r;
}

bool WantsPreview(std::string_view fileName) {
    return platform::hasExtension(fileName, "tsf");
}

bool OpenFromDialog(CurrentSession& current, const std::string& directory,
                    const std::string& fileName, std::string_view password, base::Host& host) {
    const std::string name = ExistingName(directory, fileName);
    const std::string path = JoinPath(directory, name);
    SessionRecord record;
    std::vector<PhoneEntry> entries;
    // The current session is replaced only on Loaded, so every other result leaves it as it was.
    switch (LoadSessionFile(path, password, record, entries, &host)) {
    case LoadResult::ReadFailed: return false;
    case LoadResult::WrongPassword:
        ShowSessionMessage(&host, base::msg::BadPassword, name);
        return false;
    case LoadResult::Loaded: break;
    }
    current.record = record;
    current.phoneEntries = std::move(entries);
    current.directory = directory;
    current.fileName = name;
    return true;
}

std::string SaveAsTarget::path() const {
    return JoinPath(directory, fileName);
}

SaveAsTarget ResolveSaveAsName(std::string_view typed, std::string_view sessionDirectory) {
    const PathParts parts = SplitPath(SlashSeparated(typed));
    SaveAsTarget t;
    // The session directory is used only when the typed text has no "/" or "\" at all; otherwise
    // SplitPath's directory is kept as typed and is not resolved against the session directory.
    t.directory = parts.directory.empty() && typed.find_first_of("/\\") == std::string_view::npos
                      ? std::string(sessionDirectory)
                      : parts.directory;
    // Only the name part is lower-cased: "Dial.TSF" becomes "dial.tsf" and "Work" becomes
    // "work.tsf".
    t.fileName = LowerCased(parts.name);
    if (t.fileName.find('.') == std::string::npos) t.fileName += ".tsf";
    return t;
}

bool ConfirmSaveAs(SaveAsTarget& target, bool protect, std::string_view password,
                   SessionRecord& copy, base::Host& host) {
    if (const auto existing = platform::findInDirectory(target.directory, target.fileName)) {
        // A file found under another case gives its on-disk name to the target, so the question
        // and the later write both name the existing file.
        target.fileName = *existing;
        const std::string text =
            base::lineBreaks(base::composeMessage(base::msg::ReplaceFile, target.path()));
        if (host.messageBox(base::BoxKind::YesNo, base::msg::ReplaceFile, text) !=
            base::Button::Yes)
            return false;
    }
    // This runs only after any replace question was answered Yes, so answering No creates no probe
    // file.
    if (!CanCreateIn(target.directory)) {
        ShowSessionMessage(&host, base::msg::CannotCreateFile, target.path());
        return false;
    }
    // copy is changed only after both checks pass. When protect is false, only the flag is cleared
    // and the old sessionPassword text stays in copy.
    copy.passwordProtected = protect ? 1 : 0;
    if (protect) SetText(copy.sessionPassword, password.substr(0, kPasswordMaxLength));
    return true;
}

bool CheckPasswordDialog(const std::string& path, std::string_view typed, SessionRecord& record,
                         std::vector<PhoneEntry>& entries, base::Host& host) {
    switch (LoadSessionFile(path, typed, record, entries, &host)) {
    case LoadResult::ReadFailed: return false;
    case LoadResult::WrongPassword:
        ShowSessionMessage(&host, base::msg::BadPassword, SplitPath(path).name);
        return false;
    case LoadResult::Loaded: return true;
    }
    // This is reached only for a value outside the three enumerators.
    return false;
}

} // namespace telvora::session
