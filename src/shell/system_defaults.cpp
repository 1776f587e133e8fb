/*
 * Runs the System Defaults dialog over a private copy of the settings: init fills the items,
 * command reacts to clicks, and on OK take reads the items back once ensureDirectories has made
 * sure every named directory exists or has been created. settings_ changes only when take
 * succeeds, so result() after Cancel is the settings that were passed in. The reset button refills
 * the items without touching settings_.
 */
#include "shell/system_defaults.h"

#include "base/host.h"
#include "base/string_table.h"
#include "shell/command_line.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace telvora::shell {
namespace {

enum Id {
    SessionDir = 101,
    DownloadDir = 107,
    MacroDir = 104,
    CaptureDir = 110,
    Editor = 118,
    // The four timing buttons are Tight + 0..3, in the order of ProtocolTiming's values, so Tight
    // + 1 (120) is Normal.
    Tight = 119,
    PhonePrefix = 127,
    Backup = 123,
    AutoSize = 126,
    BlockCursor = 125,
    SetDefaults = 124,
    Ok = 111,
};

constexpr int kAskCreate = 1701; // "Directory does not exists!^  Create - "
constexpr int kCannotCreate = 1710;

// This order is the order of the paths in the question and decides which field gets the focus on
// failure.
constexpr int kDirectoryIds[] = {SessionDir, DownloadDir, MacroDir, CaptureDir};

bool isDirectory(const std::string& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec);
}

} // namespace

ProgramSettings withPerUserDirectories(ProgramSettings s) {
    const std::string data = userDataDir();
    s.tfsDir = data + "/sessions";
    s.downloadDir = data + "/downloads";
    s.macroDir = data + "/macros";
    s.captureDir = data + "/captures";
    return s;
}

void SystemDefaultsProcedure::init(dialogs::DialogItems& d) {
    // Without a session directory the dialog shows the per-user folders, but settings_ keeps its
    // own values until OK.
    fill(d, settings_.tfsDir ? settings_ : withPerUserDirectories(settings_));
    d.setFocus(SessionDir);
}

void SystemDefaultsProcedure::fill(dialogs::DialogItems& d, const ProgramSettings& s) {
    d.setText(SessionDir, s.tfsDir.value_or(""));
    d.setText(DownloadDir, s.downloadDir);
    d.setText(MacroDir, s.macroDir);
    d.setText(CaptureDir, s.captureDir);
    d.setText(Editor, s.editor);
    d.setText(PhonePrefix, s.phonePrefix);
    for (int i = 0; i < 4; ++i)
        d.setChecked(Tight + i, static_cast<int>(s.timing) == i);
    d.setChecked(Backup, s.backup);
    d.setChecked(AutoSize, s.autoSize);
    d.setChecked(BlockCursor, s.blockCursor);
}

void SystemDefaultsProcedure::command(dialogs::DialogItems& d, int id, dialogs::Notify what) {
    if (what == dialogs::Notify::Help) {
        helpRequested = kSystemDefaultsHelp;
        return;
    }
    if (what != dialogs::Notify::Clicked) return;
    switch (id) {
    // Only the dialog items are reset; the phone prefix, help directory, printer and ports keep
    // their current values.
    case SetDefaults: {
        ProgramSettings s = withPerUserDirectories(settings_);
        s.editor = defaultEditor();
        s.backup = s.autoSize = s.blockCursor = false;
        s.timing = ProtocolTiming::Normal;
        fill(d, s);
        break;
    }
    case Ok:
        if (take(d)) d.end(dialogs::IdOk);
        break;
    case dialogs::IdCancel: d.end(dialogs::IdCancel); break;
    default: break;
    }
}

// Offers to create the missing directories, all with one question; false keeps the dialog
// open with the focus on the directory that is still missing.
bool SystemDefaultsProcedure::ensureDirectories(dialogs::DialogItems& d) {
    std::vector<int> missing;
    std::vector<std::string> dirs;
    std::string paths;
    for (int id : kDirectoryIds) {
        const std::string dir = d.text(id);
        if (dir.empty() || isDirectory(dir)) continue;
        // A path named by two fields is asked about and created only once, and only the first of
        // those fields is recorded in missing.
        if (std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) continue;
        missing.push_back(id);
        dirs.push_back(dir);
        paths += (paths.empty() ? "" : "\n") + dir;
    }
    if (missing.empty()) return true;
    // The paths follow the text whole: a cut path would name another directory.
    const std::string question = base::lineBreaks(base::str(kAskCreate)) + paths;
    if (host_.messageBox(base::BoxKind::YesNo, kAskCreate, question) != base::Button::Yes) {
        d.setFocus(missing.front());
        return false;
    }
    for (int id : missing) {
        const std::string dir = d.text(id);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // Creation can report no error yet leave no directory, so the result is checked again;
        // directories created before a failure stay in place.
        if (ec || !isDirectory(dir)) {
            host_.messageBox(base::BoxKind::Ok, kCannotCreate,
                             base::lineBreaks(base::str(kCannotCreate)) + dir +
                                 (ec ? ": " + ec.message() : std::string()));
            d.setFocus(id);
            return false;
        }
    }
    return true;
}

bool SystemDefaultsProcedure::take(dialogs::DialogItems& d) {
    if (!ensureDirectories(d)) return false;
    // Starting from settings_ keeps the fields the dialog does not show: the help directory, the
    // printer and the ports.
    ProgramSettings s = settings_;
    s.tfsDir = d.text(SessionDir);
    if (s.tfsDir->empty()) s.tfsDir.reset();
    s.downloadDir = d.text(DownloadDir);
    s.macroDir = d.text(MacroDir);
    s.captureDir = d.text(CaptureDir);
    s.editor = d.text(Editor);
    s.phonePrefix = d.text(PhonePrefix).substr(0, 63);
    // When no timing button is checked the old timing stays; when several are checked, the last
    // one wins.
    for (int i = 0; i < 4; ++i)
        if (d.checked(Tight + i)) s.timing = static_cast<ProtocolTiming>(i);
    s.backup = d.checked(Backup);
    s.autoSize = d.checked(AutoSize);
    s.blockCursor = d.checked(BlockCursor);
    if (s.helpDir.empty()) s.helpDir = userDataDir();
    settings_ = s;
    return true;
}

} // namespace telvora::shell
