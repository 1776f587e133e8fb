/*
 * Drives the Macro menu's three dialogs through the DialogItems interface: each procedure's init
 * fills its controls, and command reacts to one control notification at a time.
 * MacroFileListProcedure keeps the current directory, the list pattern and the extension, and
 * refills both lists from the directory listing. It turns the typed name into either a file of
 * that directory or a change of directory or pattern. The run and source procedures share that
 * logic and differ in what an accepted name starts through MacroActions. The recording procedure
 * renames, compiles or deletes one file in the macro directory, and Help only sets a flag the
 * caller reads.
 */
#include "macro/macro_dialogs.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "platform/charset.h"
#include "platform/dos_names.h"
#include "session/file_names.h"
#include "session/session_dialog_procs.h"
#include "session/session_dialogs.h"

#include <filesystem>
#include <fstream>

namespace telvora::macro {

using dialogs::DialogItems;
using dialogs::Notify;

namespace {
constexpr std::size_t kMaxRecordedName = 78;

// Shows message id, filled in with extra, in a box with only an Ok button.
void show(base::Host& host, int id, const std::string& extra) {
    host.messageBox(base::BoxKind::Ok, id, base::lineBreaks(base::composeMessage(id, extra)));
}

// Gives an empty string when nothing is selected (selection -1) or when the index lies past the
// list's items.
std::string selectedItem(const DialogItems& d, int id) {
    const auto items = d.listItems(id);
    const int i = d.selection(id);
    return i >= 0 && std::size_t(i) < items.size() ? items[std::size_t(i)] : std::string();
}

} // namespace

// Empty for any name that is neither tmc nor tms, and for a file that cannot be opened; the error
// box appears only when host is non-null.
std::string macroFileComment(const std::string& path, base::Host* host) {
    const std::string name = session::SplitPath(path).name;
    const bool compiled = platform::hasExtension(name, "tmc");
    if (!compiled && !platform::hasExtension(name, "tms")) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (host) show(*host, base::msg::CannotOpenFile, name);
        return {};
    }
    // A compiled file's description is bytes 0..49; byte 50 is the format version and
    // belongs to no comment.
    char buf[51] = {};
    // Reading starts at byte 1, so the first byte is never part of the comment. A compiled file
    // takes 49 bytes, ending just before the version byte, and a source takes up to 51, whatever
    // its line holds.
    in.seekg(1);
    in.read(buf, compiled ? 49 : 51);
    std::string text(buf, std::size_t(in.gcount()));
    // The length 3 puts the NUL into the set, so the comment ends at the first NUL, CR or LF. For
    // a source starting ";Logon\r\n" the text read is "Logon\r\n…" and is cut to "Logon". A short
    // file simply gives fewer bytes through gcount.
    const std::size_t end = text.find_first_of(std::string_view("\0\r\n", 3));
    if (end != std::string::npos) text.resize(end);
    // The bytes are taken as Windows-1252 and returned as UTF-8.
    return platform::windows1252ToUtf8(text);
}

std::string compileFailureText(const CompileFileResult& r) {
    if (r.message) return base::composeMessage(r.message, r.extra);
    if (!r.error.code) return {};
    return "Error " + std::to_string(r.error.code) + ": " + compileErrorText(r.error.code) +
           "\nLine " + std::to_string(r.error.line) + ": " + r.error.lineText;
}

MacroFileListProcedure::MacroFileListProcedure(std::string directory, std::string extension,
                                               MacroActions& actions, base::Host& host)
    : directory_(std::move(directory)), extension_(std::move(extension)),
      pattern_("*." + extension_), actions_(actions), host_(host) {}

// Rereads the directory through the current pattern and blanks the comment, which belonged to the
// old list.
void MacroFileListProcedure::fill(DialogItems& d) {
    const session::DirectoryListing l = session::ListDirectory(directory_, pattern_);
    d.setListItems(runmacro_ids::Files, l.files);
    d.setListItems(runmacro_ids::Directories, l.directories);
    d.setText(runmacro_ids::Directory, directory_);
    d.setText(runmacro_ids::Comment, "");
}

// Copies the selected file into the Name edit and shows its comment. The comment is blanked first,
// so the previous file's comment is gone while the file is read and while any error box is up.
void MacroFileListProcedure::fileClicked(DialogItems& d) {
    const std::string name = selectedItem(d, runmacro_ids::Files);
    if (name.empty()) return;
    d.setText(runmacro_ids::Name, name);
    d.setText(runmacro_ids::Comment, "");
    d.setText(runmacro_ids::Comment, macroFileComment(session::JoinPath(directory_, name), &host_));
}

void MacroFileListProcedure::directoryClicked(DialogItems& d, bool doubleClick) {
    std::string entry = selectedItem(d, runmacro_ids::Directories);
    if (entry.size() < 3 || entry.front() != '[') return;
    entry = entry.substr(1, entry.size() - 2);
    if (!doubleClick) {
        d.setText(runmacro_ids::Comment, "");
        d.setText(runmacro_ids::Name, entry + "/" + pattern_);
        return;
    }
    directory_ = session::ResolveOpenName(entry + "/", directory_).directory;
    d.setText(runmacro_ids::Name, pattern_);
    fill(d);
}

// directory_ follows every resolution, so a typed relative path moves the dialog even when no file
// is accepted.
std::string MacroFileListProcedure::acceptedName(DialogItems& d) {
    std::string typed = session::SlashSeparated(d.text(runmacro_ids::Name));
    const std::string namePart = session::SplitPath(typed).name;
    // The list's own extension for a bare name, never the session files' default.
    if (!namePart.empty() && namePart.find_first_of(".*?") == std::string::npos)
        typed += "." + extension_;
    // "logon" becomes "logon.tmc" in the run dialog; "logon.txt", "*.tms" and "a?c" are resolved
    // as typed.
    const session::OpenNameRequest r = session::ResolveOpenName(typed, directory_);
    directory_ = r.directory;
    if (r.action == session::OpenNameRequest::Action::OpenFile) {
        d.setText(runmacro_ids::Directory, directory_);
        // The Directory text is updated only when a file is accepted; ExistingName gives the name
        // returned for it.
        return session::ExistingName(directory_, r.fileName);
    }
    // Any other outcome (a directory change, or a new pattern kept in pattern_) resets the edit to
    // the pattern, refills both lists and returns an empty name.
    if (r.action == session::OpenNameRequest::Action::NewPattern) pattern_ = r.pattern;
    d.setText(runmacro_ids::Name, pattern_);
    fill(d);
    return {};
}

// Handles the list notifications both dialogs treat alike. False hands the rest to the caller,
// including a double click on a file, which each dialog treats differently.
bool MacroFileListProcedure::listCommand(DialogItems& d, int id, Notify what) {
    if (id == runmacro_ids::Files && what == Notify::SelectionChanged) {
        fileClicked(d);
        return true;
    }
    if (id == runmacro_ids::Directories &&
        (what == Notify::SelectionChanged || what == Notify::DoubleClicked)) {
        directoryClicked(d, what == Notify::DoubleClicked);
        return true;
    }
    return false;
}

void RunMacroProcedure::init(DialogItems& d) {
    d.setText(runmacro_ids::Name, pattern_);
    fill(d);
    d.setFocus(runmacro_ids::Name);
}

// The dialog ends before the macro starts. The result of startMacro is not looked at, and with no
// startMacro the dialog just closes.
void RunMacroProcedure::runTyped(DialogItems& d) {
    const std::string name = acceptedName(d);
    if (name.empty()) return;
    d.end(dialogs::IdOk);
    if (actions_.startMacro) actions_.startMacro(directory_, name);
}

// Help only raises helpRequested and leaves the dialog open. A double click on a file first copies
// it into the edit, so runTyped accepts that file rather than what was typed.
void RunMacroProcedure::command(DialogItems& d, int id, Notify what) {
    if (what == Notify::Help) {
        helpRequested = true;
        return;
    }
    if (listCommand(d, id, what)) return;
    if (id == runmacro_ids::Files && what == Notify::DoubleClicked) {
        fileClicked(d);
        runTyped(d);
    } else if (id == runmacro_ids::Ok && what == Notify::Clicked) {
        runTyped(d);
    } else if (id == dialogs::IdCancel) {
        d.end(dialogs::IdCancel);
    }
}

// The base class's helpers use runmacro_ids, whose Files, Name, Directory, Directories and Comment
// have the same values as in source_ids, so they serve this dialog too.
void MacroSourceProcedure::init(DialogItems& d) {
    d.setText(runmacro_ids::Name, pattern_);
    fill(d);
    d.setFocus(runmacro_ids::Name);
    // While a macro runs, Run after compile and Debug are greyed and the running macro's source is
    // preselected.
    const bool running = actions_.macroRunning && actions_.macroRunning();
    d.setEnabled(source_ids::RunAfter, !running);
    d.setEnabled(source_ids::Debug, !running);
    d.setChecked(source_ids::RunAfter, choices_.runAfterCompile);
    d.setChecked(source_ids::Debug, choices_.debug);
    if (!running || !actions_.runningName) return;
    std::string source = actions_.runningName();
    // The last three characters are replaced by "tms", so "LOGON.TMC" is looked for as
    // "LOGON.tms", and the match ignores case through UpperCased. Names shorter than three
    // characters are skipped.
    if (source.size() < 3) return;
    source.replace(source.size() - 3, 3, "tms");
    const auto files = d.listItems(source_ids::Files);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (session::UpperCased(files[i]) == session::UpperCased(source)) {
            d.setSelection(source_ids::Files, int(i));
            fileClicked(d);
        }
}

// Nothing happens when the typed text changed the directory or pattern instead, or when no
// compiler is given. The Compile button is disabled for the length of the call and enabled again
// whatever it returns.
void MacroSourceProcedure::compileTyped(DialogItems& d) {
    const std::string name = acceptedName(d);
    if (name.empty() || !actions_.compile) return;
    d.setEnabled(source_ids::Compile, false);
    last_ = actions_.compile(session::JoinPath(directory_, name), choices_.debug);
    d.setEnabled(source_ids::Compile, true);
    // The result is kept for lastCompile() whether or not it succeeded. Only a success with Run
    // after compile checked closes the dialog and starts the output, found by its file name in
    // directory_.
    if (!last_.ok() || !choices_.runAfterCompile) return;
    d.end(dialogs::IdOk);
    if (actions_.startMacro)
        actions_.startMacro(directory_, session::SplitPath(last_.outputPath).name);
}

void MacroSourceProcedure::command(DialogItems& d, int id, Notify what) {
    if (what == Notify::Help) {
        helpRequested = true;
        return;
    }
    if (listCommand(d, id, what)) return;
    switch (id) {
    case source_ids::Files:
        // A double click on a source only shows its comment; compiling needs the Compile button.
        if (what == Notify::DoubleClicked) fileClicked(d);
        break;
    case source_ids::New:
        if (actions_.startEditor) actions_.startEditor("");
        break;
    case source_ids::Edit: {
        // acceptedName returns empty when the typed text named a directory or pattern, and the
        // editor then opens with no file.
        const std::string name = acceptedName(d);
        if (actions_.startEditor)
            actions_.startEditor(name.empty() ? "" : session::JoinPath(directory_, name));
        break;
    }
    case source_ids::Compile: compileTyped(d); break;
    // The check boxes are copied into choices_ at once, so they are kept for the next use even
    // when this dialog is cancelled.
    case source_ids::Debug: choices_.debug = d.checked(source_ids::Debug); break;
    case source_ids::RunAfter: choices_.runAfterCompile = d.checked(source_ids::RunAfter); break;
    case dialogs::IdCancel: d.end(dialogs::IdCancel); break;
    default: break;
    }
}

// Compile starts checked, so Ok compiles the recording unless the box is cleared.
void RecordedFileProcedure::init(DialogItems& d) {
    d.setText(recorded_ids::Path, macroDir_);
    d.setText(recorded_ids::Name, generated_);
    d.setChecked(recorded_ids::Compile, true);
    d.setFocus(recorded_ids::Name);
}

// When the target exists the user is asked first, and No leaves the file under its generated name.
// A failed rename shows the ReplaceFile message. Only a successful rename changes generated_,
// which finalName() and the later compile read.
bool RecordedFileProcedure::renameTo(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string target = session::JoinPath(macroDir_, name);
    std::error_code ec;
    if (fs::exists(target, ec)) {
        const auto b =
            host_.messageBox(base::BoxKind::YesNo, base::msg::ReplaceFile,
                             base::lineBreaks(base::composeMessage(base::msg::ReplaceFile, name)));
        if (b != base::Button::Yes) return false;
    }
    fs::rename(session::JoinPath(macroDir_, generated_), target, ec);
    if (ec) {
        show(host_, base::msg::ReplaceFile, name);
        return false;
    }
    generated_ = name;
    return true;
}

void RecordedFileProcedure::command(DialogItems& d, int id, Notify what) {
    if (what == Notify::Help) {
        helpRequested = true;
        return;
    }
    if (id == recorded_ids::Ok) {
        // The typed name is cut to kMaxRecordedName characters and upper-cased before it is
        // checked.
        std::string name =
            session::UpperCased(d.text(recorded_ids::Name).substr(0, kMaxRecordedName));
        // The recording stays in the macro directory whatever is typed.
        if (!session::IsPlainFileName(name)) {
            // A rejected name keeps the dialog open, with the focus back in the edit.
            d.setFocus(recorded_ids::Name);
            return;
        }
        // A name without a dot gets ".TMS", e.g. "logon" becomes "LOGON.TMS". A name equal to the
        // generated one needs no rename.
        if (name.find('.') == std::string::npos) name += ".TMS";
        if (name != generated_ && !renameTo(name)) return;
        // The compile runs without debug information and its result is not looked at, so the
        // dialog ends with Ok either way.
        if (d.checked(recorded_ids::Compile) && actions_.compile)
            actions_.compile(session::JoinPath(macroDir_, generated_), false);
        d.end(dialogs::IdOk);
    } else if (id == recorded_ids::Discard) {
        // Deletes the recording, ignoring any error, and ends with recorded_ids::Discard so the
        // caller can tell it from Ok and Cancel.
        std::error_code ec;
        std::filesystem::remove(session::JoinPath(macroDir_, generated_), ec);
        d.end(recorded_ids::Discard);
    } else if (id == dialogs::IdCancel) {
        d.end(dialogs::IdCancel);
    }
}

} // namespace telvora::macro
