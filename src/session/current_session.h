// The session in force: its record (always plain, never scrambled), its phone entries,
// and the directory and file name it came from. Opening by name (automation and macros),
// at start-up, and saving a copy under another name.
#pragma once
#include "base/host.h"
#include "session/session_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace telvora::session {

struct CurrentSession {
    SessionRecord record;
    std::vector<PhoneEntry> phoneEntries;
    std::string directory; // where the file was loaded from
    std::string fileName;  // as on disk (Linux names keep their case); empty = untitled

    bool untitled() const { return fileName.empty(); }
    std::string path() const;
    // The name for captions: upper-cased, or "(Untitled)".
    std::string displayName() const;
    // Default record, untitled (start-up).
    void reset();
};

// A full read of path; when the file is protected, password must match. Read failures
// show their message through readHost (null: quiet); a wrong password shows nothing.
enum class LoadResult { Loaded, ReadFailed, WrongPassword };
LoadResult LoadSessionFile(const std::string& path, std::string_view password,
                           SessionRecord& record, std::vector<PhoneEntry>& entries,
                           base::Host* readHost);

// Results of OpenSessionByName.
enum OpenByNameResult : int {
    kOpened = 0,
    kRefusedSessionStarted = 1,
    kNotEnoughMemory = 2,
    kFileNotRead = 3,
    kWrongPassword = 4,
};

// mode bit 0: start as configured after opening; mode 2 or more: unattended.
inline bool StartAsConfigured(int mode) {
    return (mode & 1) != 0;
}
inline bool Unattended(int mode) {
    return mode >= 2;
}

struct OpenByNameContext {
    std::string sessionDirectory; // "TfsDir"
    bool sessionStarted = false;
    base::Host* host = nullptr; // shows read failures (macros); null for automation
};

// name is a plain file name (no extension added) looked up in the session directory;
// a name with a directory part is refused as unreadable.
int OpenSessionByName(CurrentSession& current, std::string_view name, std::string_view password,
                      const OpenByNameContext& context);

// A command-line argument ending in the session extension: a plain name is looked up in
// the session directory, a path is used as given. A protected file is refused with
// "Incorrect Password - ".
bool OpenSessionAtStartUp(CurrentSession& current, std::string_view argument,
                          const std::string& sessionDirectory, base::Host* host);

// Writes the current record and its phone entries as name (a plain name, used as given)
// in the session directory.
bool SaveCurrentSessionAs(const CurrentSession& current, std::string_view name,
                          const std::string& sessionDirectory, base::Host* host);

// A file the session editor wrote: it changes the current session only when it is the
// current session's own file (the paths compared exactly as stored), and then its record
// and phone entries become current. A new session saved under any name, or another
// file, leaves the current session as it is. True when the current session changed.
bool TakeSavedSession(CurrentSession& current, const std::string& path, const SessionRecord& record,
                      const std::vector<PhoneEntry>& entries);

// What to do once a file has been opened.
struct OpenActions {
    bool startSession = false;
    std::string runMacro;      // run at once from the macro directory
    std::string rememberMacro; // the session's macro, not run
};
OpenActions ActionsAfterOpen(const SessionRecord& r, bool startAsConfigured);

} // namespace telvora::session
