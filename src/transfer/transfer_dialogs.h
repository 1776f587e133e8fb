// The procedures of the Send File, Receive File and Change Protocol dialogs (templates
// SEND, RECV, CHGPROTO in resources/dialogs/) and of the progress window (XFFILEL). They
// talk to their controls by id only, so they run the same on Qt dialogs and in tests.
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"
#include "transfer/progress_model.h"
#include "transfer/protocol.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace telvora::transfer {

// Control ids shared by the three dialogs.
inline constexpr int kProtocolList = 109;
inline constexpr int kDirectoryText = 110;
inline constexpr int kNameEdit = 111;
inline constexpr int kFileList = 100;
inline constexpr int kDirectoryList = 112;

// List 109 from string 1092, with p selected.
void fillProtocolList(dialogs::DialogItems& items, Protocol p);

// CHGPROTO: on OK the chosen protocol is in chosen().
class ChangeProtocolProc : public dialogs::DialogProcedure {
public:
    explicit ChangeProtocolProc(Protocol current) : chosen_(current) {}
    void init(dialogs::DialogItems& items) override { fillProtocolList(items, chosen_); }
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;
    Protocol chosen() const { return chosen_; }

private:
    Protocol chosen_;
};

// The Receive dialogs' OK (RECV, ASCIIRCV, BTOF): the typed name (78 characters,
// upper-cased) split at its last '/', '\\' or ':' into directory (else downloadDir) and
// name, ".TXT" added to a name without '.', 1501 asked when it exists (No: false), the file
// created once as a test (failure: 1504, false).
bool chooseReceiveFile(base::Host& host, const std::filesystem::path& downloadDir,
                       const std::string& typed, std::filesystem::path& directory,
                       std::string& name);

// RECV: the XModem family's file, named by the user. On OK, directory() and name() say
// where it goes; the file has been created once as a test (after a Yes to replace).
class ReceiveFileProc : public dialogs::DialogProcedure {
public:
    ReceiveFileProc(Protocol current, std::filesystem::path downloadDir, std::string typedName,
                    base::Host& host)
        : protocol_(current), downloadDir_(std::move(downloadDir)),
          typedName_(std::move(typedName)), host_(host) {}
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;

    Protocol protocol() const { return protocol_; }
    const std::filesystem::path& directory() const { return directory_; }
    const std::string& name() const { return name_; }

private:
    bool accept(const std::string& text);

    Protocol protocol_;
    std::filesystem::path downloadDir_;
    std::string typedName_;
    base::Host& host_;
    std::filesystem::path directory_;
    std::string name_;
};

// SEND: the files of a directory and its subdirectories; a double-click on a directory
// goes there. On OK, directory() and names() are the send list (one name for the
// single-file protocols; several typed names, separated by blanks, for batch ones).
class SendFileProc : public dialogs::DialogProcedure {
public:
    SendFileProc(Protocol current, std::filesystem::path startDir, std::string typedName)
        : protocol_(current), directory_(std::move(startDir)), typedName_(std::move(typedName)) {}
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;

    Protocol protocol() const { return protocol_; }
    const std::filesystem::path& directory() const { return directory_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    void list(dialogs::DialogItems& items);
    void accept(dialogs::DialogItems& items);

    Protocol protocol_;
    std::filesystem::path directory_;
    std::string typedName_;
    std::vector<std::string> names_;
};

// XFFILEL: shows a snapshot; any button asks for the cancel.
class ProgressProc : public dialogs::DialogProcedure {
public:
    explicit ProgressProc(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;
    static void show(dialogs::DialogItems& items, const ProgressSnapshot& s);

private:
    std::function<void()> onCancel_;
};

// The typed-name buffer's text up to its first character below '!'.
std::string typedNamePrefix(std::string_view typed);

} // namespace telvora::transfer
