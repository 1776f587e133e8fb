// The current session and the open-by-name, start-up and save-as operations.
#include "session/current_session.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "session/file_names.h"
#include "session/session_codec.h"
#include "session/session_file.h"
#include "session/session_limits.h"
#include "session/session_password.h"

#include <filesystem>

namespace telvora::session {
namespace {

// The existing file for a plain name in directory, found whatever its case.
std::string ResolveIn(const std::string& directory, std::string_view name) {
    return JoinPath(directory, ExistingName(directory, name));
}

// Copies the record but moves the entries, which leaves the caller's vector empty. The directory
// and file name come from splitting path.
void Commit(CurrentSession& current, const std::string& path, SessionRecord& record,
            std::vector<PhoneEntry>& entries) {
    const PathParts parts = SplitPath(path);
    current.record = record;
    current.phoneEntries = std::move(entries);
    current.directory = parts.directory;
    current.fileName = parts.name;
}

} // namespace

std::string CurrentSession::path() const {
    return untitled() ? std::string() : JoinPath(directory, fileName);
}

std::string CurrentSession::displayName() const {
    return untitled() ? base::str(kTextUntitled) : UpperCased(fileName);
}

void CurrentSession::reset() {
    LoadDefaultSession(record);
    phoneEntries.clear();
    directory.clear();
    fileName.clear();
}

LoadResult LoadSessionFile(const std::string& path, std::string_view password,
                           SessionRecord& record, std::vector<PhoneEntry>& entries,
                           base::Host* readHost) {
    RecordBytes image;
    // record and entries are written only after both the read and the password check pass, so any
    // failure leaves them as they were.
    if (!ReadSessionImage(path, image, readHost).ok()) return LoadResult::ReadFailed;
    if (image[50] == 1 && !CheckSessionPassword(image, password)) return LoadResult::WrongPassword;
    record = DecodeSessionRecord(image);
    // The phone entries are read from the same file, as many as the decoded record gives.
    entries = ReadPhoneEntries(path, PhoneEntryCount(record));
    return LoadResult::Loaded;
}

int OpenSessionByName(CurrentSession& current, std::string_view name, std::string_view password,
                      const OpenByNameContext& context) {
    // Refused while a session is started, before the name is even checked.
    if (context.sessionStarted) return kRefusedSessionStarted;
    if (!IsPlainFileName(name)) {
        ShowSessionMessage(context.host, base::msg::CannotOpenFile, std::string(name));
        return kFileNotRead;
    }
    const std::string path = ResolveIn(context.sessionDirectory, name);
    SessionRecord record;
    std::vector<PhoneEntry> entries;
    // Read failures and wrong passwords return their codes with no message shown here. current
    // changes only on Loaded.
    switch (LoadSessionFile(path, password, record, entries, context.host)) {
    case LoadResult::ReadFailed: return kFileNotRead;
    case LoadResult::WrongPassword: return kWrongPassword;
    case LoadResult::Loaded: break;
    }
    Commit(current, path, record, entries);
    return kOpened;
}

bool OpenSessionAtStartUp(CurrentSession& current, std::string_view argument,
                          const std::string& sessionDirectory, base::Host* host) {
    // A plain name is looked up in the session directory. Anything else, after SlashSeparated, is
    // taken as a path as typed.
    const std::string typed = SlashSeparated(argument);
    const std::string path = IsPlainFileName(typed) ? ResolveIn(sessionDirectory, typed) : typed;
    SessionRecord record;
    std::vector<PhoneEntry> entries;
    // The file is loaded with an empty password. A WrongPassword result shows BadPassword with the
    // file's name, and current stays unchanged on either failure.
    switch (LoadSessionFile(path, "", record, entries, host)) {
    case LoadResult::ReadFailed: return false;
    case LoadResult::WrongPassword:
        ShowSessionMessage(host, base::msg::BadPassword, SplitPath(path).name);
        return false;
    case LoadResult::Loaded: break;
    }
    Commit(current, path, record, entries);
    return true;
}

bool SaveCurrentSessionAs(const CurrentSession& current, std::string_view name,
                          const std::string& sessionDirectory, base::Host* host) {
    if (!IsPlainFileName(name)) {
        ShowSessionMessage(host, base::msg::CannotCreateFile, std::string(name));
        return false;
    }
    // The name is resolved the same way as on open, so a file already there in another case is
    // written under its existing name. current itself is not changed.
    const std::string path = ResolveIn(sessionDirectory, name);
    return WriteSessionFile(path, current.record, current.phoneEntries, host).ok();
}

bool TakeSavedSession(CurrentSession& current, const std::string& path, const SessionRecord& record,
                      const std::vector<PhoneEntry>& entries) {
    // A save is taken over only when it went to the current session's own file. The paths are
    // compared as std::filesystem::path values, which is purely lexical and resolves no links.
    if (current.untitled() || std::filesystem::path(current.path()) != std::filesystem::path(path))
        return false;
    current.record = record;
    current.phoneEntries = entries;
    return true;
}

OpenActions ActionsAfterOpen(const SessionRecord& r, bool startAsConfigured) {
    OpenActions a;
    const std::string macro = TextOf(r.macroFile);
    if (startAsConfigured) {
        // A session type not listed here leaves startSession as OpenActions has it.
        switch (SessionTypeOf(r)) {
        case kTerminalSession: a.startSession = r.connectOnOpen != 0; break;
        // When starting as configured, phone sessions always start; they have no connect-on-open
        // setting to check.
        case kPhoneSession: a.startSession = true; break;
        case kPcToPcSession: a.startSession = r.hostaroConnectOnOpen != 0; break;
        }
    }
    // The macro runs only when starting as configured, with autorun on and a name given. Otherwise
    // its name, which may be empty, is kept in rememberMacro.
    if (startAsConfigured && r.macroAutorun && !macro.empty())
        a.runMacro = macro;
    else
        a.rememberMacro = macro;
    return a;
}

} // namespace telvora::session
