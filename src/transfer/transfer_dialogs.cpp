// Dialog procedures of the transfer commands and the progress window.
#include "transfer/transfer_dialogs.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "transfer/disk_file.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace telvora::transfer {

namespace fs = std::filesystem;
using dialogs::DialogItems;
using dialogs::IdCancel;
using dialogs::IdOk;
using dialogs::Notify;

namespace {

// Empty pieces are dropped, so "a,,b," gives {"a","b"}. Callers use it both for the comma list in
// string 1092 and for blank-separated names typed in the Send dialog, where runs of blanks
// therefore never yield empty names.
std::vector<std::string> splitList(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Each char is cast to unsigned char before toupper/tolower, because passing a negative char value
// (bytes above 127 on signed-char platforms) to those functions is undefined.
std::string upper(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Turns the list's selected index back into a protocol. When protocolFromIndex gives none, callers
// keep the protocol they already had.
std::optional<Protocol> listedProtocol(const DialogItems& items) {
    return protocolFromIndex(items.selection(kProtocolList));
}

} // namespace

// Stops at the first byte below '!' (blank, control character or NUL), so "report.txt  junk" gives
// "report.txt". The unsigned cast keeps bytes above 127 in the name.
std::string typedNamePrefix(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        if (static_cast<unsigned char>(c) < '!') break;
        out.push_back(c);
    }
    return out;
}

void fillProtocolList(DialogItems& items, Protocol p) {
    // The selection is set through indexOf(p) and read back through protocolFromIndex, so list
    // position and protocol stay paired.
    items.setListItems(kProtocolList, splitList(base::str(1092), ','));
    items.setSelection(kProtocolList, indexOf(p));
}

void ChangeProtocolProc::command(DialogItems& items, int id, Notify what) {
    if (id == kProtocolList && what == Notify::SelectionChanged) {
        if (auto p = listedProtocol(items)) chosen_ = *p;
    } else if (id == IdOk) {
        // OK reads the list again, so chosen_ holds the final selection even if no change notice
        // came before it.
        if (auto p = listedProtocol(items)) chosen_ = *p;
        items.end(IdOk);
    } else if (id == IdCancel) {
        items.end(IdCancel);
    }
}

void ReceiveFileProc::init(DialogItems& items) {
    fillProtocolList(items, protocol_);
    items.setText(kNameEdit, upper(typedNamePrefix(typedName_)));
    items.setText(kDirectoryText, downloadDir_.string());
}

void ReceiveFileProc::command(DialogItems& items, int id, Notify what) {
    if (id == kProtocolList && what == Notify::SelectionChanged) {
        if (auto p = listedProtocol(items)) protocol_ = *p;
    } else if (id == IdOk) {
        // A false result (No to replace, or a file that cannot be created) leaves the dialog open
        // for another name.
        if (accept(items.text(kNameEdit))) items.end(IdOk);
    } else if (id == IdCancel) {
        items.end(IdCancel);
    }
}

bool ReceiveFileProc::accept(const std::string& typed) {
    return chooseReceiveFile(host_, downloadDir_, typed, directory_, name_);
}

// The typed text names the file, optionally with its directory; the user's own path is
// taken as given.
bool chooseReceiveFile(base::Host& host, const fs::path& downloadDir, const std::string& typed,
                       fs::path& directory, std::string& name) {
    // The text is cut to 78 characters before upper-casing. The directory keeps its separator:
    // "c:\dl\file" gives directory "C:\DL\" and name "FILE.TXT", while "A:" leaves an empty name
    // and returns false.
    const std::string text = upper(typed.substr(0, 78));
    const auto cut = text.find_last_of("/\\:");
    directory = cut == std::string::npos ? downloadDir : fs::path(text.substr(0, cut + 1));
    name = cut == std::string::npos ? text : text.substr(cut + 1);
    if (name.empty()) return false;
    if (name.find('.') == std::string::npos) name += ".TXT";
    const fs::path path = directory / name;
    std::error_code ec;
    // An error from exists is held in ec and counts as "not there", so no replace question is
    // asked.
    if (fs::exists(path, ec) &&
        host.messageBox(base::BoxKind::YesNo, base::msg::ReplaceFile,
                        base::composeMessage(base::msg::ReplaceFile, path.string())) !=
            base::Button::Yes)
        return false;
    // Mode::Replace creates the file, or empties an existing one after the Yes. It is closed at
    // once, and the transfer opens it again later.
    DiskFile test;
    if (!test.open(path, DiskFile::Mode::Replace)) {
        host.messageBox(base::BoxKind::Ok, base::msg::CannotCreateFile,
                        base::composeMessage(base::msg::CannotCreateFile, path.string()));
        return false;
    }
    test.close();
    return true;
}

void SendFileProc::init(DialogItems& items) {
    fillProtocolList(items, protocol_);
    const std::string typed = lower(typedNamePrefix(typedName_));
    items.setText(kNameEdit, typed);
    list(items);
    const auto files = items.listItems(kFileList);
    // Batch protocols select only an exact match, single-file ones the first name that begins with
    // the typed text. For example, "rep" selects "report.txt" for a single-file protocol but
    // nothing for a batch one.
    for (std::size_t i = 0; i < files.size() && !typed.empty(); ++i) {
        if (isBatch(protocol_) ? files[i] == typed : files[i].starts_with(typed)) {
            items.setSelection(kFileList, static_cast<int>(i));
            break;
        }
    }
}

void SendFileProc::list(DialogItems& items) {
    // ".." is seeded so the user can always go up; it is sorted together with the other
    // directories.
    std::vector<std::string> files, dirs = {".."};
    std::error_code ec;
    // With ec, an unreadable directory gives empty lists, and an entry whose type cannot be read
    // lands in neither list.
    for (const auto& e : fs::directory_iterator(directory_, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory(ec))
            dirs.push_back(name);
        else if (e.is_regular_file(ec))
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    items.setListItems(kFileList, files);
    items.setListItems(kDirectoryList, dirs);
    items.setText(kDirectoryText, directory_.string());
}

void SendFileProc::accept(DialogItems& items) {
    names_.clear();
    const int sel = items.selection(kFileList);
    const auto files = items.listItems(kFileList);
    // A selected file wins over anything typed in the name field.
    if (sel >= 0 && sel < static_cast<int>(files.size())) {
        names_.push_back(files[static_cast<std::size_t>(sel)]);
    } else {
        const std::string typed = items.text(kNameEdit);
        std::error_code ec;
        if (!typed.empty() && fs::is_directory(directory_ / typed, ec)) {
            directory_ = fs::weakly_canonical(directory_ / typed, ec);
            list(items); // a directory changes the listing; the dialog stays
            return;
        }
        names_ = splitList(typed, ' ');
    }
    // Only blanks were typed: the dialog stays open.
    if (names_.empty()) return;
    if (!isBatch(protocol_)) names_.resize(1);
    items.end(IdOk);
}

void SendFileProc::command(DialogItems& items, int id, Notify what) {
    switch (id) {
    case kProtocolList:
        if (what == Notify::SelectionChanged)
            if (auto p = listedProtocol(items)) protocol_ = *p;
        break;
    case kDirectoryList:
        if (what == Notify::DoubleClicked) {
            const auto dirs = items.listItems(kDirectoryList);
            const int sel = items.selection(kDirectoryList);
            if (sel >= 0 && sel < static_cast<int>(dirs.size())) {
                std::error_code ec;
                directory_ =
                    fs::weakly_canonical(directory_ / dirs[static_cast<std::size_t>(sel)], ec);
                list(items);
            }
        }
        break;
    case kFileList:
        if (what == Notify::DoubleClicked) accept(items);
        break;
    case IdOk: accept(items); break;
    case IdCancel: items.end(IdCancel); break;
    default: break;
    }
}

void ProgressProc::command(DialogItems&, int, Notify what) {
    // The control id is ignored, so any button's Clicked notice asks for the cancel.
    if (what == Notify::Clicked && onCancel_) onCancel_();
}

void ProgressProc::show(DialogItems& items, const ProgressSnapshot& s) {
    // Numbers are the XFFILEL control ids. For ASCII transfers the labels change and field 306
    // shows the character count instead of the rate.
    items.setText(122, s.sending ? "Sending:" : "Receiving:");
    items.setText(305, s.fileName);
    items.setText(121, s.fileLength);
    items.setText(301, std::to_string(s.blockCount));
    items.setText(300, std::to_string(s.errorCount));
    items.setText(303, s.status);
    items.setText(125, s.ascii ? "Line Count:" : "Error Count:");
    items.setText(123, s.ascii ? "Char Count:" : "Bytes/Second:");
    items.setText(306, s.ascii ? s.charCount : s.rate);
    items.setText(304, s.timeLeft);
}

} // namespace telvora::transfer
