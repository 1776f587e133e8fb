// The dialog procedures of the open ("OPENSESSION"), save-as ("SAVE") and password
// ("PASSWORD") dialogs. They talk to their controls by id (dialogs/dialog_items.h), so
// the Qt builder shows them and tests drive them without a window.
#pragma once
#include "dialogs/dialog_items.h"
#include "session/session_dialogs.h"

#include <string>
#include <vector>

namespace telvora::session {

// Control ids of the three templates.
namespace open_ids {
inline constexpr int Files = 100, Password = 106, Ok = 107, Directory = 110, Name = 111,
                     Directories = 112, Notes = 113, PasswordCaption = 114, Type = 116;
}
namespace save_ids {
inline constexpr int Path = 104, Name = 105, Ok = 106, Password = 108, Protect = 109;
}
namespace password_ids {
inline constexpr int Password = 102, Ok = 103;
}

// The files matching pattern (DOS wildcards, any case) and the subdirectories of
// directory, each sorted; subdirectories are shown as "[name]", with "[..]" first.
struct DirectoryListing {
    std::vector<std::string> files;
    std::vector<std::string> directories;
};
DirectoryListing ListDirectory(const std::string& directory, const std::string& pattern);

class OpenSessionProcedure : public dialogs::DialogProcedure {
public:
    OpenSessionProcedure(CurrentSession& current, std::string directory, base::Host& host)
        : current_(current), directory_(std::move(directory)), host_(host) {}

    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

    const std::string& directory() const { return directory_; }
    bool helpRequested = false;

private:
    void fill(dialogs::DialogItems& d);
    void preview(dialogs::DialogItems& d);
    void openTyped(dialogs::DialogItems& d);
    void enterDirectory(dialogs::DialogItems& d);

    CurrentSession& current_;
    std::string directory_;
    std::string pattern_ = "*.tsf";
    base::Host& host_;
};

class SaveAsProcedure : public dialogs::DialogProcedure {
public:
    // copy is the editor's record: it gets the protection when the dialog ends with OK.
    SaveAsProcedure(SessionRecord& copy, std::string name, std::string sessionDirectory,
                    base::Host& host)
        : copy_(copy), name_(std::move(name)), sessionDirectory_(std::move(sessionDirectory)),
          host_(host) {}

    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

    // Where the caller writes the file after OK.
    const SaveAsTarget& target() const { return target_; }
    bool helpRequested = false;

private:
    SessionRecord& copy_;
    std::string name_;
    std::string sessionDirectory_;
    base::Host& host_;
    SaveAsTarget target_;
};

class PasswordProcedure : public dialogs::DialogProcedure {
public:
    PasswordProcedure(std::string path, base::Host& host) : path_(std::move(path)), host_(host) {}

    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

    // After OK: the file's record and phone entries.
    SessionRecord record;
    std::vector<PhoneEntry> entries;
    bool helpRequested = false;

private:
    std::string path_;
    base::Host& host_;
};

} // namespace telvora::session
