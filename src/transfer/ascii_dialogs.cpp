// Dialog procedures of the plain-text commands.
#include "transfer/ascii_dialogs.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "comm/control_notation.h"
#include "platform/dos_names.h"
#include "session/session_record.h"
#include "transfer/transfer_dialogs.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

namespace telvora::transfer {

namespace fs = std::filesystem;
using dialogs::DialogItems;
using dialogs::IdCancel;
using dialogs::IdOk;
using dialogs::Notify;

namespace {
// ASCIIRCV items.
constexpr int kPathText = 104;
// Item ids are per dialog, so 110 and 111 recur below with other meanings in REPLAY.
constexpr int kRecvName = 105;
constexpr int kRecvOk = 106;
constexpr int kForceCr = 107;
constexpr int kDiscardCr = 108;
constexpr int kDiscardLf = 109;
constexpr int kForceWrap = 110;
constexpr int kColumn = 111;
// REPLAY items (the file and directory lists as in SEND).
constexpr int kReplayName = 111;
constexpr int kReplayDirText = 110;
constexpr int kReplayFiles = 100;
constexpr int kReplayDirs = 112;

// Maps the stored byte: 1 is Received, 2 is Tenths, and 0 or any other value is None.
AsciiSendOptions::Wait waitOf(std::uint8_t v) {
    return v == 1   ? AsciiSendOptions::Wait::Received
           : v == 2 ? AsciiSendOptions::Wait::Tenths
                    : AsciiSendOptions::Wait::None;
}

// from_chars stops at the first non-digit, so "80x" gives 80. Empty text, a sign, 0 or anything
// above 999 gives 0, which the converter treats as no wrap.
int columnOf(const std::string& text) {
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc{} && v > 0 && v <= 999 ? v : 0;
}

// An empty string when nothing is selected (-1) or the index is outside the list; callers take
// empty as "no choice".
std::string selected(const DialogItems& items, int id) {
    const auto list = items.listItems(id);
    const int sel = items.selection(id);
    return sel >= 0 && sel < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(sel)]
                                                           : std::string();
}
} // namespace

// An empty prompt makes a Received line wait go straight on to the next line, since the sender
// only waits for a prompt that has bytes.
AsciiSendOptions asciiSendOptionsOf(const session::SessionRecord& r) {
    AsciiSendOptions o;
    o.discardCr = r.asciiDiscardCr != 0;
    o.discardLf = r.asciiDiscardLf != 0;
    o.lineWait = waitOf(r.asciiLineWait);
    const auto prompt = comm::ExpandControlNotation(session::TextOf(r.asciiLineWaitChars));
    o.prompt.assign(prompt.bytes.begin(), prompt.bytes.end());
    o.lineWaitTenths = r.asciiLineWaitTenths;
    o.charWait = waitOf(r.asciiCharWait);
    o.charWaitTenths = r.asciiCharWaitTenths;
    return o;
}

// The receive name field starts empty and has the focus; the path shown is the download directory.
void AsciiReceiveProc::init(DialogItems& items) {
    items.setText(kPathText, downloadDir_.string());
    items.setChecked(kForceCr, options_.forceCrOnLf);
    items.setChecked(kDiscardCr, options_.discardCr);
    items.setChecked(kDiscardLf, options_.discardLf);
    items.setChecked(kForceWrap, options_.forceWrap);
    items.setText(kColumn, std::to_string(options_.wrapColumn));
    items.setFocus(kRecvName);
}

// Either OK id accepts. The options are copied back before the name is checked, so they are kept
// even when chooseReceiveFile refuses the name and the dialog stays open.
void AsciiReceiveProc::command(DialogItems& items, int id, Notify) {
    if (id == IdCancel) return items.end(IdCancel);
    if (id != kRecvOk && id != IdOk) return;
    options_.forceCrOnLf = items.checked(kForceCr);
    options_.discardCr = items.checked(kDiscardCr);
    options_.discardLf = items.checked(kDiscardLf);
    options_.forceWrap = items.checked(kForceWrap);
    options_.wrapColumn = columnOf(items.text(kColumn));
    if (chooseReceiveFile(host_, downloadDir_, items.text(kRecvName), directory_, name_))
        items.end(IdOk);
}

// Send ASCII lists only "*.TXT"; Playback lists every file.
ReplayFileProc::ReplayFileProc(Mode mode, fs::path directory, base::Host& host)
    : directory_(std::move(directory)), host_(host),
      pattern_(mode == Mode::SendAscii ? "*.TXT" : "*.*") {}

void ReplayFileProc::init(DialogItems& items) {
    list(items);
    items.setFocus(kReplayName);
}

void ReplayFileProc::list(DialogItems& items) {
    // ".." is always offered so the user can go up. Subdirectories are listed whatever the
    // pattern; only files are filtered by it.
    std::vector<std::string> files, dirs = {".."};
    std::error_code ec;
    // With the error_code overload an unreadable directory gives an empty iteration, leaving the
    // file list empty and only ".." among the directories.
    for (const auto& e : fs::directory_iterator(directory_, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory(ec))
            dirs.push_back(name);
        else if (e.is_regular_file(ec) && platform::wildcardMatch(pattern_, name))
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    items.setListItems(kReplayFiles, files);
    items.setListItems(kReplayDirs, dirs);
    items.setText(kReplayDirText, (directory_ / pattern_).string());
}

void ReplayFileProc::enterDirectory(DialogItems& items, const fs::path& to) {
    std::error_code ec;
    // weakly_canonical collapses ".." and "." components, so going up keeps the shown path short.
    directory_ = fs::weakly_canonical(to, ec);
    list(items);
}

// The chosen file must be readable now: what cannot be opened ends the dialog.
void ReplayFileProc::accept(DialogItems& items, const std::string& name) {
    path_ = directory_ / name;
    // The test open checks that the file can be read now; a directory is refused too.
    std::ifstream test(path_, std::ios::binary);
    std::error_code ec;
    if (!test || fs::is_directory(path_, ec)) {
        host_.messageBox(base::BoxKind::Ok, base::msg::CannotOpenFile,
                         base::composeMessage(base::msg::CannotOpenFile, path_.string()));
        return items.end(IdCancel);
    }
    items.end(IdOk);
}

void ReplayFileProc::okPressed(DialogItems& items) {
    // A selection in the focused list wins over the typed text: a file is accepted, a directory is
    // entered.
    const int focus = items.focusId();
    if (focus == kReplayFiles && !selected(items, kReplayFiles).empty())
        return accept(items, selected(items, kReplayFiles));
    if (focus == kReplayDirs && !selected(items, kReplayDirs).empty())
        return enterDirectory(items, directory_ / selected(items, kReplayDirs));
    std::string typed = items.text(kReplayName);
    // Backslashes become slashes so DOS-style typed paths work.
    std::replace(typed.begin(), typed.end(), '\\', '/');
    if (typed.empty()) return;
    // A relative name is taken inside the listed directory.
    const fs::path p = fs::path(typed).is_absolute() ? fs::path(typed) : directory_ / typed;
    std::error_code ec;
    if (fs::is_directory(p, ec)) return enterDirectory(items, p);
    const std::string base = p.filename().string();
    if (base.find_first_of("*?") != std::string::npos) {
        pattern_ = base;
        items.setText(kReplayName, "");
        return enterDirectory(items, p.parent_path());
    }
    // A plain name: the directory becomes its parent, so "notes.txt" typed while listing /dl gives
    // /dl/notes.txt.
    directory_ = p.parent_path();
    accept(items, base);
}

// A single click in the file list only copies the name into the field; a double click accepts it
// at once. Directories are entered only on a double click.
void ReplayFileProc::command(DialogItems& items, int id, Notify what) {
    switch (id) {
    case kReplayFiles:
        if (what == Notify::SelectionChanged)
            items.setText(kReplayName, selected(items, kReplayFiles));
        else if (what == Notify::DoubleClicked && !selected(items, kReplayFiles).empty())
            accept(items, selected(items, kReplayFiles));
        break;
    case kReplayDirs:
        if (what == Notify::DoubleClicked && !selected(items, kReplayDirs).empty())
            enterDirectory(items, directory_ / selected(items, kReplayDirs));
        break;
    case IdOk: okPressed(items); break;
    case IdCancel: items.end(IdCancel); break;
    default: break;
    }
}

} // namespace telvora::transfer
