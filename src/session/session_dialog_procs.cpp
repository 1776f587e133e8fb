// Open, save-as and password dialog procedures.
#include "session/session_dialog_procs.h"

#include "platform/dos_names.h"
#include "session/file_names.h"

#include <algorithm>
#include <filesystem>

namespace telvora::session {

using dialogs::DialogItems;
using dialogs::Notify;

namespace {

// Returns an empty string when nothing is selected or the index is out of range; callers treat
// that as nothing to do.
std::string SelectedItem(const DialogItems& d, int id) {
    const auto items = d.listItems(id);
    const int i = d.selection(id);
    return i >= 0 && static_cast<std::size_t>(i) < items.size() ? items[static_cast<std::size_t>(i)]
                                                                : std::string();
}

} // namespace

DirectoryListing ListDirectory(const std::string& directory, const std::string& pattern) {
    namespace fs = std::filesystem;
    DirectoryListing l;
    std::error_code ec;
    // An iteration error ends the loop quietly and leaves a partial listing.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // Directories are shown in brackets and are not filtered by the pattern. An entry whose
        // type cannot be read counts as a file and must match the pattern.
        if (it->is_directory(typeError))
            l.directories.push_back("[" + name + "]");
        else if (platform::wildcardMatch(pattern, name))
            l.files.push_back(name);
    }
    std::sort(l.files.begin(), l.files.end());
    std::sort(l.directories.begin(), l.directories.end());
    // The lists are sorted bytewise, then "[..]" is put first everywhere except at the root.
    if (directory != "/") l.directories.insert(l.directories.begin(), "[..]");
    return l;
}

void OpenSessionProcedure::init(DialogItems& d) {
    d.setText(open_ids::Name, pattern_);
    fill(d);
    d.setFocus(open_ids::Name);
}

// Reloads both lists and clears the preview. The password box stays disabled until a protected
// file is previewed.
void OpenSessionProcedure::fill(DialogItems& d) {
    const DirectoryListing l = ListDirectory(directory_, pattern_);
    d.setListItems(open_ids::Files, l.files);
    d.setListItems(open_ids::Directories, l.directories);
    d.setText(open_ids::Directory, directory_);
    d.setText(open_ids::Notes, "");
    d.setText(open_ids::Type, "");
    d.setText(open_ids::Password, "");
    d.setEnabled(open_ids::Password, false);
    d.setEnabled(open_ids::PasswordCaption, false);
}

// Copies the selected name into the Name box. The preview is read with a null host, so a read
// failure shows nothing and only blanks the notes and type.
void OpenSessionProcedure::preview(DialogItems& d) {
    const std::string name = SelectedItem(d, open_ids::Files);
    if (name.empty()) return;
    d.setText(open_ids::Name, name);
    SessionPreview p;
    const bool shown =
        WantsPreview(name) && ReadSessionPreview(JoinPath(directory_, name), p, nullptr).ok();
    d.setText(open_ids::Notes, shown ? p.notes : "");
    d.setText(open_ids::Type, shown ? SessionTypeName(p.sessionType) : "");
    d.setEnabled(open_ids::Password, shown && p.passwordProtected);
    d.setEnabled(open_ids::PasswordCaption, shown && p.passwordProtected);
}

// ResolveOpenName decides whether the typed text is a file to open, a new pattern or a directory
// to list. For a file, the directory is adopted even when opening then fails.
void OpenSessionProcedure::openTyped(DialogItems& d) {
    const OpenNameRequest r = ResolveOpenName(d.text(open_ids::Name), directory_);
    if (r.action == OpenNameRequest::Action::OpenFile) {
        if (r.directory != directory_) {
            directory_ = r.directory;
            d.setText(open_ids::Directory, directory_);
        }
        // The dialog closes only when the open succeeds; otherwise it stays open for another try.
        if (OpenFromDialog(current_, r.directory, r.fileName, d.text(open_ids::Password), host_))
            d.end(dialogs::IdOk);
        return;
    }
    directory_ = r.directory;
    if (r.action == OpenNameRequest::Action::NewPattern) pattern_ = r.pattern;
    d.setText(open_ids::Name, pattern_);
    fill(d);
}

void OpenSessionProcedure::enterDirectory(DialogItems& d) {
    std::string entry = SelectedItem(d, open_ids::Directories);
    // Only "[name]" entries with a non-empty name are used. The brackets are stripped and a slash
    // appended so ResolveOpenName treats the name as a directory relative to the current one;
    // "[..]" steps up.
    if (entry.size() < 3 || entry.front() != '[') return;
    entry = entry.substr(1, entry.size() - 2);
    directory_ = ResolveOpenName(entry + "/", directory_).directory;
    d.setText(open_ids::Name, pattern_);
    fill(d);
}

void OpenSessionProcedure::command(DialogItems& d, int id, Notify what) {
    if (what == Notify::Help) {
        helpRequested = true;
        return;
    }
    switch (id) {
    case open_ids::Files:
        if (what == Notify::SelectionChanged) preview(d);
        if (what == Notify::DoubleClicked) {
            // Previewing first sets the Name box and the password state from the clicked file
            // before the open is tried.
            preview(d);
            openTyped(d);
        }
        break;
    case open_ids::Directories:
        if (what == Notify::DoubleClicked) enterDirectory(d);
        break;
    case open_ids::Ok:
        if (what == Notify::Clicked) openTyped(d);
        break;
    case dialogs::IdCancel: d.end(dialogs::IdCancel); break;
    default: break;
    }
}

void SaveAsProcedure::init(DialogItems& d) {
    // The protection box and the password are filled in from the copy being saved.
    const bool protect = copy_.passwordProtected == 1;
    d.setText(save_ids::Path, sessionDirectory_);
    d.setText(save_ids::Name, name_);
    d.setChecked(save_ids::Protect, protect);
    d.setText(save_ids::Password, protect ? TextOf(copy_.sessionPassword) : "");
    d.setEnabled(save_ids::Password, protect);
    d.setFocus(save_ids::Name);
}

void SaveAsProcedure::command(DialogItems& d, int id, Notify what) {
    if (what == Notify::Help) {
        helpRequested = true;
        return;
    }
    switch (id) {
    case save_ids::Protect: d.setEnabled(save_ids::Password, d.checked(save_ids::Protect)); break;
    case save_ids::Ok: {
        const std::string typed = d.text(save_ids::Name);
        // A name that is empty after its last slash, such as "dir/", keeps the dialog open with
        // the focus on Name.
        if (SplitPath(SlashSeparated(typed)).name.empty()) {
            d.setFocus(save_ids::Name);
            break;
        }
        SaveAsTarget t = ResolveSaveAsName(typed, sessionDirectory_);
        if (ConfirmSaveAs(t, d.checked(save_ids::Protect), d.text(save_ids::Password), copy_,
                          host_)) {
            // The target is stored only once ConfirmSaveAs accepts it, so a cancelled dialog
            // leaves target_ unchanged.
            target_ = t;
            d.end(dialogs::IdOk);
        }
        break;
    }
    case dialogs::IdCancel: d.end(dialogs::IdCancel); break;
    default: break;
    }
}

void PasswordProcedure::command(DialogItems& d, int id, Notify what) {
    if (what == Notify::Help) {
        helpRequested = true;
        return;
    }
    // A rejected password clears the box and keeps the dialog open; other ids and notifications
    // are ignored.
    if (id == password_ids::Ok &&
        CheckPasswordDialog(path_, d.text(password_ids::Password), record, entries, host_))
        d.end(dialogs::IdOk);
    else if (id == password_ids::Ok)
        d.setText(password_ids::Password, "");
    else if (id == dialogs::IdCancel)
        d.end(dialogs::IdCancel);
}

} // namespace telvora::session
