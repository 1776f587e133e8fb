// DIALOGBOX ... DEND: the definition is read by the one reader of the dialog text (shared
// with tvdlged), then laid down as a dialog template in the dialog template area and a
// binding block in the constant pool; instruction 32 points at both.
#include "dialogs/dialog_text.h"
#include "macro/compiled_dialog.h"
#include "macro/compiler_impl.h"

#include <cstring>

namespace telvora::macro::detail {
namespace {

using dialogs::DesignItem;
using dialogs::ItemKind;
using K = DialogKeyword;

DialogKeyword keywordOf(const DesignItem& it) {
    switch (it.kind) {
    // Text items choose centre or right alignment by their sub value and fall back to left text;
    // any kind not listed below also ends up as LText.
    case ItemKind::Text:
        return it.sub == dialogs::AlignCenter  ? K::CText
               : it.sub == dialogs::AlignRight ? K::RText
                                               : K::LText;
    case ItemKind::GroupBox: return K::GroupBox;
    case ItemKind::Edit: return K::Edit;
    case ItemKind::ListBox: return K::ListBox;
    case ItemKind::CheckBox: return K::CheckBox;
    // Push buttons split by their sub value into default, cancel, default-cancel, update and plain
    // buttons.
    case ItemKind::PushButton:
        switch (it.sub) {
        case dialogs::PushDefault: return K::DefPushButton;
        case dialogs::PushCancel: return K::CancelButton;
        case dialogs::PushDefaultCancel: return K::DefCancelButton;
        case dialogs::PushUpdate: return K::UpdatePb;
        default: return K::PushButton;
        }
    case ItemKind::RadioButton:
        // A radio button that starts a group or ends one gets its own keyword, because Binder
        // opens and closes groups on these.
        return it.sub == dialogs::RadioGroupStart ? K::BeginGroupRadio
               : it.sub == dialogs::RadioGroupEnd ? K::EndGroupRadio
                                                  : K::RadioButton;
    case ItemKind::FileText: return K::SText;
    case ItemKind::FileEdit: return K::SEdit;
    case ItemKind::VariableText: return K::VText;
    case ItemKind::FileListBox: return K::FListBox;
    case ItemKind::ComboBox: return K::ComboBox;
    case ItemKind::DirListBox: return K::DirListBox;
    case ItemKind::DirPath: return K::DirPath;
    }
    return K::LText;
}

// Class and style of each keyword, in the order of DialogKeyword.
struct ControlShape {
    std::uint8_t cls;
    std::uint32_t style;
    bool takesText;
};
// Indexed by the DialogKeyword value, so adding or reordering a keyword needs a matching entry
// here at the same place.
constexpr ControlShape kShapes[] = {
    {ClassStatic, 0x50000000, true},    {ClassStatic, 0x50000001, true},
    {ClassStatic, 0x50000002, true},    {ClassButton, 0x50000007, true},
    {ClassEdit, 0x50810080, false},     {ClassListBox, 0x50A10083, false},
    {ClassButton, 0x50010002, true},    {ClassButton, 0x50010000, true},
    {ClassButton, 0x50010001, true},    {ClassButton, 0x50000004, true},
    {ClassButton, 0x50030004, true},    {ClassButton, 0x50000004, true},
    {ClassButton, 0x50010000, true},    {ClassButton, 0x50010001, true},
    {ClassEdit, 0x50A10044, false},     {ClassEdit, 0x50A10044, false},
    {ClassStatic, 0x50000000, false},   {ClassListBox, 0x50A10083, false},
    {ClassButton, 0x50010000, true},    {ClassStatic, 0, false},
    {ClassComboBox, 0x50210103, false}, {ClassListBox, 0x50A10083, false},
    {ClassStatic, 0x50000000, false},
};

// Check boxes and radio buttons bind integer variables; every other control binds string
// variables.
bool isIntegerKind(DialogKeyword k) {
    return k == K::CheckBox || k == K::RadioButton || k == K::BeginGroupRadio ||
           k == K::EndGroupRadio;
}

std::uint32_t dialogStyle(unsigned flags) {
    // A captioned dialog starts from a different base style than an uncaptioned one; the modal
    // frame bit is added only when there is a caption and the dialog is not modeless.
    std::uint32_t style = (flags & DialogCaption) ? 0x90C80020u : 0x94400020u;
    if ((flags & DialogCaption) && !(flags & DialogModeless)) style |= 0x80; // modal frame
    if (flags & DialogSmallFont) style |= 0x40;
    return style;
}

int errorCode(dialogs::TextError e) {
    switch (e) {
    // Missing or oversized numbers are dimension errors (12); every other reader error is reported
    // as a dialog syntax error (13).
    case dialogs::TextError::MissingNumber:
    case dialogs::TextError::NumberTooLarge: return ErrDialogDimension;
    default: return ErrDialogSyntax;
    }
}

// Line ends between two offsets: LF, CR and CR LF each end one line, as the lexer counts.
struct Position {
    int lines = 0;
    std::size_t lineStart = 0;
};
Position advanceLines(std::string_view s, std::size_t from, std::size_t to, std::size_t lineStart) {
    Position p{0, lineStart};
    // For "a\r\nb\n" from 0 to 5, the CR at 1 skips onto the LF at 2 and counts once (lineStart
    // 3), then the LF at 4 counts again: 2 lines, lineStart 5.
    for (std::size_t i = from; i < to && i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        if (s[i] == '\r' || s[i] == '\n') {
            ++p.lines;
            p.lineStart = i + 1;
        }
    }
    return p;
}

// The binding of one control: checks its kind's limit and records its variables; its id.
class Binder {
public:
    // Filled control by control, then encoded into the constant pool by dialogStatement.
    DialogBinding block;
    // False when the binding block has no room for the control (or a radio button stands
    // outside every group).
    bool bind(DialogKeyword k, std::uint16_t v1, std::uint16_t v2, std::uint16_t& id) {
        auto& b = block;
        switch (k) {
        case K::LText:
        case K::CText:
        case K::RText:
        // Plain text and group boxes bind nothing and use no slot, so they all share id 0xFFFF.
        case K::GroupBox: id = 0xFFFF; return true;
        case K::Edit:
            if (b.edits == kMaxEdits) return false;
            // Ids follow the order of appearance: the first edit gets 1162, the second 1163, up to
            // kMaxEdits.
            id = 1162 + b.edits, b.edit[b.edits++] = v1;
            return true;
        case K::ListBox:
            if (b.listBoxes == kMaxListBoxes) return false;
            id = 1058 + b.listBoxes, b.listVar[b.listBoxes] = v1, b.listSel[b.listBoxes++] = v2;
            return true;
        case K::CheckBox:
            if (b.checkBoxes == kMaxCheckBoxes) return false;
            id = 1032 + b.checkBoxes, b.check[b.checkBoxes++] = v1;
            return true;
        case K::PushButton:
            if (b.pushButtons == kMaxPushButtons) return false;
            id = pushButtonId(b.pushButtons++);
            return true;
        // Default and cancel buttons take fixed ids and no slot, so several of them can appear.
        case K::DefPushButton: id = 1; return true;
        case K::CancelButton:
        case K::DefCancelButton: id = 2; return true;
        case K::BeginGroupRadio:
            if (b.radioGroups == kMaxRadioGroups) return false;
            // Opening a group counts it, then falls through so the opening button is recorded as
            // that group's first member.
            ++b.radioGroups;
            inGroup_ = true;
            [[fallthrough]];
        case K::RadioButton:
        case K::EndGroupRadio: {
            // A RadioButton or EndGroupRadio with no open group is rejected.
            if (!inGroup_) return false;
            auto& g = b.groups[b.radioGroups - 1u];
            if (g.count == kMaxRadiosPerGroup) return false;
            id = radioButtonId(b.radioGroups, g.count);
            g.vars[g.count++] = v1;
            // Only the end button closes the group; the next radio must begin a new group.
            if (k == K::EndGroupRadio) inGroup_ = false;
            return true;
        }
        case K::SText:
            if (b.hasSText) return false;
            id = 1070, b.hasSText = 1, b.sText = v1;
            return true;
        case K::SEdit:
            if (b.hasSEdit) return false;
            id = 1071, b.hasSEdit = 1, b.sEdit = v1;
            return true;
        case K::VText:
            if (b.vTexts == kMaxVTexts) return false;
            id = 1072 + b.vTexts, b.vText[b.vTexts++] = v1;
            return true;
        case K::FListBox:
            if (b.fileLists == kMaxFileLists) return false;
            id = 1080 + b.fileLists, b.fileSource[b.fileLists] = v1, b.fileSel[b.fileLists++] = v2;
            return true;
        case K::UpdatePb:
            if (b.updateButtons == kMaxUpdateButtons) return false;
            id = updateButtonId(b.updateButtons++);
            return true;
        case K::ComboBox:
            if (b.comboBoxes == kMaxComboBoxes) return false;
            id = 1200 + b.comboBoxes, b.comboList[b.comboBoxes] = v1,
            b.comboText[b.comboBoxes++] = v2;
            return true;
        case K::DirListBox:
            if (b.hasDirList) return false;
            id = 1204, b.hasDirList = 1, b.dirPattern = v1, b.dirSel = v2;
            return true;
        case K::DirPath:
            if (b.hasDirPath) return false;
            id = 1205, b.hasDirPath = 1;
            return true;
        // HelpId is never a control.
        case K::HelpId: return false;
        }
        return false;
    }

private:
    // True from a BeginGroupRadio until its EndGroupRadio.
    bool inGroup_ = false;
};

} // namespace

// A variable a dialog names is created when it does not exist yet: the dialog assigns it.
std::uint16_t Compiler::dialogVariable(const std::string& name, bool isString) {
    // Unlike intName and stringName, a missing name is created here without requiring an
    // assignment.
    auto& names = isString ? strNames_ : intNames_;
    std::size_t i = 0;
    while (i < names.size() && names[i] != name)
        ++i;
    if (i == names.size()) {
        std::size_t& bytes = isString ? strNameBytes_ : intNameBytes_;
        // A string name costs 3 bytes beyond its text and an integer name 1, matching the
        // accounting in stringName and intName.
        bytes += name.size() + (isString ? 3 : 1);
        if (bytes > (isString ? kMaxStringNameBytes : kMaxIntNameBytes) ||
            (isString && int(i) >= kMaxStringVariables)) {
            fail(ErrOutOfMemory);
            // The caller must check failed(), since 0 is also returned on success for no variable.
            return 0;
        }
        names.push_back(name);
    }
    // Word encoding as elsewhere: the third string variable (i = 2) is 3 + 512 = 515, the third
    // integer is 5.
    return std::uint16_t(isString ? 3 + 256 * i : 3 + i);
}

// DIALOGBOX x, y, cx, cy [, flags [, "caption"]] ... DEND; the current token is DIALOGBOX.
void Compiler::dialogStatement() {
    // The lexer already stands past the keyword; stepping back over its nine characters lets the
    // dialog reader see the whole statement from DIALOGBOX on.
    const std::size_t after = lex_.position();
    constexpr std::size_t kWord = 9; // "DIALOGBOX"
    if (after < kWord) return fail(ErrDialogSyntax);
    const std::size_t start = after - kWord;
    const int line = tok_.line;
    const std::uint32_t lineStart = tok_.lineOffset;
    const dialogs::DialogTextRead read =
        dialogs::readDialogText(source_, start, dialogs::ReadLimits{kMaxDialogControls, 255});
    if (!read.ok()) {
        // Errors are reported on the line where the reader stopped: the keyword's line plus the
        // line ends counted up to the error offset.
        const Position at = advanceLines(source_, start, read.errorAt, lineStart);
        return fail(errorCode(read.error), line + at.lines);
    }
    const Position end = advanceLines(source_, start, read.end, lineStart);
    const int endLine = line + end.lines;

    DialogBox box;
    const auto& frame = read.design.frame;
    box.style = dialogStyle(frame.flags);
    box.x = std::int16_t(frame.x), box.y = std::int16_t(frame.y);
    box.cx = std::int16_t(frame.cx), box.cy = std::int16_t(frame.cy);
    if (frame.has(dialogs::FrameCaption)) box.caption = frame.caption;
    box.smallFont = frame.has(dialogs::FrameSmallFont);
    Binder binder;
    // Set after an EndGroupRadio so that the control following a radio group carries kGroupStyle.
    bool groupNext = false;
    for (const DesignItem& it : read.design.items) {
        const DialogKeyword k = keywordOf(it);
        const ControlShape& shape = kShapes[std::size_t(k)];
        const bool integer = isIntegerKind(k);
        // A variable of the wrong type (no '$' on a string, one on an integer) cannot bind.
        for (const std::string* v : {&it.var1, &it.var2})
            if (!v->empty() && (v->back() == '$') == integer) return fail(ErrDialogSyntax, endLine);
        // The second variable, when present, is always bound as a string variable.
        const std::uint16_t v1 = it.var1.empty() ? 0 : dialogVariable(it.var1, !integer);
        const std::uint16_t v2 = it.var2.empty() ? 0 : dialogVariable(it.var2, true);
        // dialogVariable reports running out of name space through fail(), not through its return
        // value.
        if (failed()) return;
        DialogControl c;
        if (!binder.bind(k, v1, v2, c.id)) return fail(ErrDialogSyntax, endLine);
        c.x = std::int16_t(it.x), c.y = std::int16_t(it.y);
        c.cx = std::int16_t(it.cx), c.cy = std::int16_t(it.cy);
        c.style = shape.style | (groupNext ? kGroupStyle : 0);
        c.cls = shape.cls;
        if (shape.takesText) c.text = it.text;
        groupNext = k == K::EndGroupRadio;
        box.controls.push_back(std::move(c));
    }

    const std::vector<std::uint8_t> bytes = encodeDialogTemplate(box);
    // Both areas are checked before either grows, so a failure leaves the template area and
    // constant pool unchanged.
    if (dialogs_.size() + bytes.size() > kMaxDialogArea ||
        constants_.size() + kBindingBytes > kMaxConstantBytes)
        return fail(ErrOutOfMemory, endLine);
    // Offsets are taken before insertion, so each names the start of this dialog's data.
    const std::uint16_t templateAt = std::uint16_t(dialogs_.size());
    dialogs_.insert(dialogs_.end(), bytes.begin(), bytes.end());
    const std::uint16_t bindingAt = std::uint16_t(constants_.size());
    const auto block = encodeBinding(binder.block);
    constants_.insert(constants_.end(), block.begin(), block.end());
    // The instruction carries the template offset and length, the binding offset, the help id (0
    // when none) and the frame flags.
    emit({std::uint16_t(Op::DialogBox), templateAt, std::uint16_t(bytes.size()), bindingAt,
          std::uint16_t(frame.helpId.value_or(0)), std::uint16_t(frame.flags)});

    // Go on after DEND.
    lex_.seek(read.end, endLine, std::uint32_t(end.lineStart));
    advance();
}

} // namespace telvora::macro::detail
