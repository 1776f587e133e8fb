/*
 * Runs a compiled macro dialog. The constructor gives each control a kind, an index within that
 * kind and a window id, and windowTemplate turns the box into a template for the builder. fill
 * moves variables into the window's items and copyBack moves them back. command turns clicks and
 * selections into result numbers: 0 for Cancel, 1 for OK, 2 and up for push buttons, 100 for
 * update buttons, 150 for list boxes, 200 for file lists and 250 for the directory list.
 * enableControl maps the same numbers back to controls. Update buttons and list selections set a
 * lock that holds until the next fill.
 */
#include "macro/dialog_runtime.h"

#include "macro/interpreter.h"
#include "macro/macro_paths.h"
#include "platform/dos_names.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

namespace telvora::macro {
namespace {

using K = DialogKeyword;
using dialogs::ControlKind;
using dialogs::Notify;
namespace fs = std::filesystem;

constexpr std::size_t kMaxValue = 255; // a string variable holds no more
constexpr int kComboFieldHeight = 14;  // dialog units of the closed field

// Keeps string variables within 255 characters: a 300-character edit text keeps only its first
// 255.
std::string cut(std::string s) {
    if (s.size() > kMaxValue) s.resize(kMaxValue);
    return s;
}

// At most kMaxDialogFileBytes of a file from offset on; nothing when it cannot be read.
std::optional<std::string> readPart(const fs::path& p, std::uint64_t offset,
                                    std::size_t length = kMaxDialogFileBytes) {
    std::ifstream in(p, std::ios::binary);
    // nullopt means only that the file could not be opened. A failed seek gives an empty string
    // instead, and callers that use value_or see both cases as empty.
    if (!in) return std::nullopt;
    in.seekg(std::streamoff(offset));
    if (!in) return std::string();
    // The length is capped at kMaxDialogFileBytes, so a request for 100000 bytes reads at most
    // 60000; gcount then trims the string to what the file actually held.
    std::string s(std::min(length, kMaxDialogFileBytes), '\0');
    in.read(s.data(), std::streamsize(s.size()));
    s.resize(std::size_t(in.gcount()));
    return s;
}

// "name[,a[,b]]" as a name and up to two numbers.
struct NameAndNumbers {
    std::string name;
    std::vector<long long> numbers;
};
NameAndNumbers nameAndNumbers(std::string_view s) {
    NameAndNumbers r;
    const std::vector<std::string> parts = splitList(s);
    if (!parts.empty()) r.name = parts[0];
    for (std::size_t i = 1; i < parts.size() && i < 3; ++i) {
        long long v = 0;
        for (char c : parts[i])
            if (c >= '0' && c <= '9' && v < 1'000'000'000) v = v * 10 + (c - '0');
        r.numbers.push_back(v);
    }
    return r;
}

// Several keywords share one window kind. Every keyword not listed here, such as VText or DirPath,
// becomes left-aligned static text.
ControlKind windowKind(K k) {
    switch (k) {
    case K::CText: return ControlKind::CText;
    case K::RText: return ControlKind::RText;
    case K::GroupBox: return ControlKind::GroupBox;
    case K::Edit:
    case K::SText:
    case K::SEdit: return ControlKind::Edit;
    case K::ListBox:
    case K::FListBox:
    case K::DirListBox: return ControlKind::ListBox;
    case K::ComboBox: return ControlKind::ComboBox;
    case K::CheckBox: return ControlKind::CheckBox;
    case K::RadioButton:
    case K::BeginGroupRadio:
    case K::EndGroupRadio: return ControlKind::RadioButton;
    case K::PushButton:
    case K::CancelButton:
    case K::UpdatePb: return ControlKind::PushButton;
    case K::DefPushButton:
    case K::DefCancelButton: return ControlKind::DefPushButton;
    default: return ControlKind::LText;
    }
}

} // namespace

// An empty list gives no items. A non-empty list always gives one item more than it has commas,
// and empty items are kept: "a,,b" gives a, "", b, and "a," gives a, "".
std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> out;
    if (list.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        out.emplace_back(list.substr(from, comma - from));
        if (comma == std::string_view::npos) return out;
        from = comma + 1;
    }
}

// A CR LF pair is one break, but a lone CR or LF each end a line. So "a\r\nb\n\nc" gives a, b, "",
// c. A trailing break adds no empty last line.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) end = text.size();
        out.emplace_back(text.substr(from, end - from));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        from = end + 1;
    }
    return out;
}

MacroDialog::MacroDialog(DialogBox box, DialogBinding binding, int flags, int helpId,
                         Interpreter& in)
    : box_(std::move(box)), bind_(binding), flags_(flags), helpId_(helpId), in_(in),
      dir_(fs::current_path()) {
    // Each non-radio kind counts its own indexes in template order, so the second ListBox has
    // index 1 no matter what other controls lie between the two.
    std::map<K, int> counts;
    int group = -1, k = 0;
    for (std::size_t i = 0; i < box_.controls.size(); ++i) {
        const DialogControl& c = box_.controls[i];
        // The id starts as kFirstId plus the template position. Default and cancel buttons then
        // take the OK and Cancel ids, which is how command recognises them.
        Bound b{controlKeyword(c), 0, 0, kFirstId + int(i)};
        if (b.kind == K::DefPushButton) b.id = dialogs::IdOk;
        if (b.kind == K::CancelButton || b.kind == K::DefCancelButton) b.id = dialogs::IdCancel;
        if (b.kind == K::RadioButton) {
            // A radio button before any group-start style stays in group -1. Styles start, none,
            // start give group 0 place 0, group 0 place 1, then group 1 place 0.
            if (c.style & 0x00010000) ++group, k = 0; // the group's first button has a tab stop
            b.index = group;
            b.k = k++;
        } else {
            b.index = counts[b.kind]++;
        }
        bound_.push_back(b);
    }
}

dialogs::DialogTemplate MacroDialog::windowTemplate() const {
    dialogs::DialogTemplate t;
    t.name = "MACRODIALOG";
    t.caption = box_.caption;
    t.w = box_.cx;
    t.h = box_.cy;
    t.helpContext = helpId_;
    // bound_ has one entry per control in the same order, so bound_[i] is the binding of control
    // i.
    for (std::size_t i = 0; i < box_.controls.size(); ++i) {
        const DialogControl& c = box_.controls[i];
        dialogs::ControlTemplate ct;
        ct.kind = windowKind(bound_[i].kind);
        ct.id = bound_[i].id;
        ct.x = c.x, ct.y = c.y, ct.w = c.cx, ct.h = c.cy;
        if (bound_[i].kind == K::Custom) {
            // the builder makes a registered control from a frame that names its class
            ct.kind = ControlKind::Frame;
            ct.caption = c.className;
            t.controls.push_back(std::move(ct));
            continue;
        }
        // Only button-class controls and the fixed text kinds carry their template text; edits,
        // lists and the other kinds get their contents from fill.
        const bool hasText = c.cls == ClassButton || bound_[i].kind == K::LText ||
                             bound_[i].kind == K::CText || bound_[i].kind == K::RText;
        if (hasText) ct.caption = c.text;
        switch (bound_[i].kind) {
        // This is the same limit that cut applies when the text is copied back.
        case K::Edit: ct.maxLength = int(kMaxValue); break;
        case K::SText: ct.flags = dialogs::FlagMultiLine | dialogs::FlagReadOnly; break;
        case K::SEdit: ct.flags = dialogs::FlagMultiLine; break;
        case K::ListBox:
            // A list box with style bit 2 is created sorted, which is why fillList rereads the
            // items before it selects one.
            if (c.style & 2) ct.flags = dialogs::FlagSorted;
            break;
        case K::RadioButton:
            if (c.style & kGroupStyle) ct.flags = dialogs::FlagGroup;
            break;
        case K::ComboBox: // the height given includes the list that drops down
            ct.h = std::min(ct.h, kComboFieldHeight);
            break;
        default: break;
        }
        t.controls.push_back(std::move(ct));
    }
    return t;
}

// Both lookups return nullptr when nothing matches, and every caller then does nothing.
const MacroDialog::Bound* MacroDialog::find(int id) const {
    for (const Bound& b : bound_)
        if (b.id == id) return &b;
    return nullptr;
}

const MacroDialog::Bound* MacroDialog::findKind(K kind, int index) const {
    for (const Bound& b : bound_)
        if (b.kind == kind && b.index == index) return &b;
    return nullptr;
}

void MacroDialog::init(dialogs::DialogItems& items) {
    fill(items, FillAll, true);
}

void MacroDialog::refill(dialogs::DialogItems& items, int fillFlags) {
    fill(items, fillFlags, false);
}

// Reading the result resets it to 255, so a second DIALOG? sees no result until another event sets
// one.
int MacroDialog::takeResult() {
    const int r = result_;
    result_ = kNoResult;
    return r;
}

fs::path MacroDialog::resolve(const std::string& name) const {
    return fs::path(typedPath(name));
}

void MacroDialog::fillList(dialogs::DialogItems& items, int id,
                           const std::vector<std::string>& list, const std::string& selected) {
    // The selection is matched by exact text. It is cleared with -1 when the selected value is not
    // in the list.
    items.setListItems(id, list);
    const std::vector<std::string> shown = items.listItems(id); // a sorted list reorders
    const auto at = std::find(shown.begin(), shown.end(), selected);
    items.setSelection(id, at == shown.end() ? -1 : int(at - shown.begin()));
}

std::string MacroDialog::fileListPart(const std::string& source) const {
    const NameAndNumbers request = nameAndNumbers(source);
    // With no numbers the whole part is read from offset 0. One number is the offset. A second
    // number is the length, so "log.txt,1000,200" reads bytes 1000 to 1199.
    const std::uint64_t offset = request.numbers.empty() ? 0 : std::uint64_t(request.numbers[0]);
    const std::size_t length =
        request.numbers.size() < 2 ? kMaxDialogFileBytes : std::size_t(request.numbers[1]);
    return readPart(resolve(request.name), offset, length).value_or(std::string());
}

// STEXT: the whole file, or with a count n: n blanks at first, then the next n bytes of the
// file at each refill.
std::string MacroDialog::viewerText(const std::string& source, bool first) {
    const NameAndNumbers request = nameAndNumbers(source);
    // Without a count, the whole file (up to 60000 bytes) is shown at each fill. With "log,10",
    // the first fill shows 10 blanks and resets the position, and each refill shows the next 10
    // bytes. At end of file it shows empty text and the position stays where it was.
    if (request.numbers.empty()) return readPart(resolve(request.name), 0).value_or(std::string());
    const std::size_t n =
        std::min<std::size_t>(std::size_t(request.numbers[0]), kMaxDialogFileBytes);
    if (first) {
        viewerPos_ = 0;
        return std::string(n, ' ');
    }
    std::string s = readPart(resolve(request.name), viewerPos_, n).value_or(std::string());
    viewerPos_ += s.size();
    return s;
}

void MacroDialog::fillDirList(dialogs::DialogItems& items) {
    // Only the first directory list box is filled, and nothing happens when the dialog has none.
    const Bound* b = findKind(K::DirListBox, 0);
    if (!b) return;
    std::string pattern = in_.stringWord(bind_.dirPattern);
    const fs::path typed = resolve(pattern);
    if (typed.has_parent_path()) {
        std::error_code ec;
        if (fs::is_directory(typed.parent_path(), ec)) dir_ = typed.parent_path();
        pattern = typed.filename().string();
    }
    if (pattern.empty()) pattern = "*.*";
    // Directories are shown in brackets and are not filtered by the pattern. The sort skips
    // "[..]", so the final order is sorted files, then "[..]", then the sorted directories.
    std::vector<std::string> dirs{"[..]"}, files;
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec))
            dirs.push_back("[" + name + "]");
        else if (platform::wildcardMatch(pattern, name))
            files.push_back(name);
        if (dirs.size() + files.size() > 2000) break; // a list box, not a file manager
    }
    std::sort(dirs.begin() + 1, dirs.end());
    std::sort(files.begin(), files.end());
    files.insert(files.end(), dirs.begin(), dirs.end());
    const std::string sel = in_.stringWord(bind_.dirSel);
    // dirSel holds a full path (copyBack writes dir_ plus the name), so it is matched by its file
    // name only.
    fillList(items, b->id, files, fs::path(sel).filename().string());
    if (const Bound* path = findKind(K::DirPath, 0)) items.setText(path->id, dir_.string());
}

// Lists, file lists, edits, VTEXTs, STEXT and SEDIT are filled only when their flag is set and the
// control's index is within the binding's count. Check boxes and radio groups are filled on every
// call. The call ends by clearing the lock and the result.
void MacroDialog::fill(dialogs::DialogItems& items, int flags, bool first) {
    for (const Bound& b : bound_) {
        const int n = b.index;
        switch (b.kind) {
        case K::ListBox:
            if ((flags & FillLists) && n < bind_.listBoxes)
                fillList(items, b.id, splitList(in_.stringWord(bind_.listVar[n])),
                         in_.stringWord(bind_.listSel[n]));
            break;
        case K::ComboBox:
            if ((flags & FillLists) && n < bind_.comboBoxes)
                fillList(items, b.id, splitList(in_.stringWord(bind_.comboList[n])),
                         in_.stringWord(bind_.comboText[n]));
            break;
        case K::FListBox:
            if ((flags & FillFileLists) && n < bind_.fileLists) {
                std::vector<std::string> lines =
                    splitLines(fileListPart(in_.stringWord(bind_.fileSource[n])));
                // An unreadable or empty file part still gives the list one blank entry.
                if (lines.empty()) lines.emplace_back();
                fillList(items, b.id, lines, in_.stringWord(bind_.fileSel[n]));
            }
            break;
        case K::Edit:
            if ((flags & FillEdits) && n < bind_.edits)
                items.setText(b.id, in_.stringWord(bind_.edit[n]));
            break;
        case K::VText:
            if ((flags & FillVTexts) && n < bind_.vTexts)
                items.setText(b.id, in_.stringWord(bind_.vText[n]));
            break;
        case K::SText:
            if ((flags & FillSText) && bind_.hasSText)
                items.setText(b.id, viewerText(in_.stringWord(bind_.sText), first));
            break;
        case K::SEdit:
            if ((flags & FillSEdit) && bind_.hasSEdit)
                items.setText(
                    b.id,
                    readPart(resolve(in_.stringWord(bind_.sEdit)), 0).value_or(std::string()));
            break;
        case K::CheckBox:
            if (n < bind_.checkBoxes) items.setChecked(b.id, in_.intWord(bind_.check[n]) != 0);
            break;
        default: break;
        }
    }
    // In a group the last non-zero variable wins.
    for (int g = 0; g < bind_.radioGroups; ++g) {
        // Group variables 0, 1, 1 give on = 2, so only the third button is checked; all zeros
        // leave every button unchecked.
        int on = -1;
        for (int k = 0; k < bind_.groups[std::size_t(g)].count; ++k)
            if (in_.intWord(bind_.groups[std::size_t(g)].vars[std::size_t(k)]) != 0) on = k;
        for (const Bound& b : bound_)
            if (b.kind == K::RadioButton && b.index == g) items.setChecked(b.id, b.k == on);
    }
    if (flags & FillDirList) fillDirList(items);
    locked_ = false;
    result_ = kNoResult;
}

// Copies text cut to 255 characters, check states as 1 or 0, and each radio button's state into
// its own group variable. SEDIT replaces its whole file with the window text. The directory list
// stores dir_ plus the name only when a file entry, not a bracketed directory, is selected.
void MacroDialog::copyBack(dialogs::DialogItems& items) {
    for (const Bound& b : bound_) {
        const auto n = std::size_t(b.index);
        switch (b.kind) {
        case K::Edit:
            if (n < bind_.edits) in_.setStringWord(bind_.edit[n], cut(items.text(b.id)));
            break;
        case K::CheckBox:
            if (n < bind_.checkBoxes) in_.setIntWord(bind_.check[n], items.checked(b.id) ? 1 : 0);
            break;
        case K::ListBox:
            if (n < bind_.listBoxes) in_.setStringWord(bind_.listSel[n], cut(items.text(b.id)));
            break;
        case K::FListBox:
            if (n < bind_.fileLists) in_.setStringWord(bind_.fileSel[n], cut(items.text(b.id)));
            break;
        case K::ComboBox:
            if (n < bind_.comboBoxes) in_.setStringWord(bind_.comboText[n], cut(items.text(b.id)));
            break;
        case K::RadioButton:
            // The b.index >= 0 test keeps a radio button with no group, index -1, from turning
            // into a huge size_t index.
            if (b.index >= 0 && n < bind_.radioGroups && b.k < bind_.groups[n].count)
                in_.setIntWord(bind_.groups[n].vars[std::size_t(b.k)], items.checked(b.id) ? 1 : 0);
            break;
        case K::SEdit:
            if (bind_.hasSEdit) {
                std::ofstream out(resolve(in_.stringWord(bind_.sEdit)),
                                  std::ios::binary | std::ios::trunc);
                const std::string text = items.text(b.id);
                if (out) out.write(text.data(), std::streamsize(text.size()));
            }
            break;
        case K::DirListBox:
            if (bind_.hasDirList) {
                const std::string name = items.text(b.id);
                if (!name.empty() && name.front() != '[')
                    in_.setStringWord(bind_.dirSel, cut((dir_ / name).string()));
            }
            break;
        default: break;
        }
    }
}

void MacroDialog::finish(dialogs::DialogItems& items, int result, bool ends) {
    // The result is stored even when the dialog does not end. A modeless dialog never ends here,
    // so the macro reads the result through DIALOG? while the window stays open.
    result_ = result;
    if (ends && !modeless()) {
        ended_ = true;
        items.end(result);
    }
}

void MacroDialog::command(dialogs::DialogItems& items, int id, Notify what) {
    if (what == Notify::Help) {
        if (onHelp) onHelp(helpId_);
        return;
    }
    // Typing produces no result; edit contents are read only by copyBack.
    if (what == Notify::TextChanged) return;
    // Cancel works even while the dialog is locked. It copies nothing and gives result 0.
    if (id == dialogs::IdCancel && what == Notify::Clicked) return finish(items, 0, true);
    // While locked, that is after an update button or a list selection and until UPDATEDLG
    // refills, OK and every other control are ignored.
    if (locked_) return;
    if (id == dialogs::IdOk && what == Notify::Clicked) {
        copyBack(items);
        return finish(items, 1, true);
    }
    const Bound* b = find(id);
    if (!b) return;
    switch (b->kind) {
    case K::PushButton:
        if (what != Notify::Clicked) return;
        copyBack(items);
        // Push buttons number from 2, so the first gives 2 and the third gives 4. The default push
        // button has the OK id and gives 1.
        return finish(items, 2 + b->index, true);
    case K::UpdatePb:
        if (what != Notify::Clicked) return;
        copyBack(items);
        locked_ = true;
        // An update button leaves the dialog open with result 100 plus its index, and it locks
        // until the next refill.
        return finish(items, 100 + b->index, false);
    case K::ListBox:
    case K::FListBox:
        if (what != Notify::SelectionChanged) return;
        copyBack(items);
        locked_ = true;
        // A selection in the second file list gives 201, and one in the first list box gives 150.
        return finish(items, (b->kind == K::ListBox ? 150 : 200) + b->index, false);
    case K::DirListBox: {
        const std::string name = items.text(id);
        // "[sub]" becomes "sub" and "[..]" goes to the parent directory. A double-click on a
        // directory only changes the listing and sets no result.
        const bool isDir = name.size() > 2 && name.front() == '[';
        if (what == Notify::DoubleClicked && isDir) {
            const std::string sub = name.substr(1, name.size() - 2);
            dir_ = sub == ".." ? dir_.parent_path() : dir_ / sub;
            return fillDirList(items);
        }
        if (name.empty() || isDir) return;
        copyBack(items);
        // A double-click on a file ends the dialog with result 2. A single selection gives 250 and
        // locks.
        if (what == Notify::DoubleClicked) return finish(items, 2, true);
        locked_ = true;
        return finish(items, 250, false);
    }
    default: return;
    }
}

void MacroDialog::enableControl(dialogs::DialogItems& items, int number, bool on) {
    const Bound* b = nullptr;
    // Reverses the result numbering: 2 to 99 are push buttons (number minus 2), 100 to 149 update
    // buttons, 150 to 199 list boxes, 200 to 249 file lists, and 250 to 999 the directory list.
    // Numbers of 1000 or more, and negative numbers, match no control.
    if (number == 0)
        b = find(dialogs::IdCancel);
    else if (number == 1)
        b = find(dialogs::IdOk);
    else if (number < 100)
        b = findKind(K::PushButton, number - 2);
    else if (number < 150)
        b = findKind(K::UpdatePb, number - 100);
    else if (number < 200)
        b = findKind(K::ListBox, number - 150);
    else if (number < 250)
        b = findKind(K::FListBox, number - 200);
    else if (number < 1000)
        b = findKind(K::DirListBox, 0);
    if (b) items.setEnabled(b->id, on);
}

} // namespace telvora::macro
