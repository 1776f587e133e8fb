/*
 * Builds the options dialogs for one design item and for the dialog frame as DialogTemplate
 * control lists at fixed coordinates, and handles them through the ItemOptions and FrameOptions
 * procedures. init copies the held values into the controls. On an OK click, store reads them into
 * a copy and checks each text and name, replacing the held item or frame only when every check
 * passes; otherwise it shows a message, focuses the refused field and leaves the dialog open.
 * Cancel ends the dialog without storing, so item() and frame() still return what the constructor
 * got.
 */
#include "option_dialogs.h"

#include "texts.h"

#include <array>
#include <charconv>
#include <span>

namespace telvora::dlgedit {
namespace {

using dialogs::ControlKind;
using dialogs::ControlTemplate;
using dialogs::DialogTemplate;
using dialogs::ItemKind;
using K = ItemKind;

// A radio button label paired with the sub value it selects; the array order is the order of the
// radios on screen and of their ids counted from IdFirstSubKind.
struct Choice {
    std::string_view label;
    int sub;
};

constexpr std::array<Choice, 3> kAlignments{{{"Left Aligned", dialogs::AlignLeft},
                                             {"Center Aligned", dialogs::AlignCenter},
                                             {"Right Aligned", dialogs::AlignRight}}};
constexpr std::array<Choice, 5> kPushKinds{{{"Normal", dialogs::PushNormal},
                                            {"Default", dialogs::PushDefault},
                                            {"Cancel", dialogs::PushCancel},
                                            {"Default Cancel", dialogs::PushDefaultCancel},
                                            {"Update", dialogs::PushUpdate}}};
constexpr std::array<Choice, 3> kGroupings{{{"Group Start", dialogs::RadioGroupStart},
                                            {"With-in Group", dialogs::RadioWithinGroup},
                                            {"Group End", dialogs::RadioGroupEnd}}};

// Only text, push button and radio button items get a sub-kind choice; every other kind gets an
// empty span, which makes itemOptionsTemplate leave out the group box and makes init and store
// skip the radios.
std::span<const Choice> choices(ItemKind kind) {
    switch (kind) {
    case K::Text: return kAlignments;
    case K::PushButton: return kPushKinds;
    case K::RadioButton: return kGroupings;
    default: return {};
    }
}

// Called only when choices(kind) is not empty, so a kind that is neither text nor push button here
// is a radio button.
std::string_view choiceTitle(ItemKind kind) {
    return kind == K::Text ? "Alignment" : kind == K::PushButton ? "Type" : "Grouping";
}

std::string_view textLabel(ItemKind kind) {
    return kind == K::Text || kind == K::GroupBox ? "Text.." : "Button Text..";
}

// Holds the labels for var1 and var2; itemOptionsTemplate reads only the first
// kindInfo(kind).variables entries, and the second is empty for kinds that have only a first label
// here.
std::array<std::string_view, 2> variableLabels(ItemKind kind) {
    switch (kind) {
    case K::VariableText: return {"Text Var. Name..", ""};
    case K::FileEdit:
    case K::FileText: return {"File Var. Name..", ""};
    case K::ListBox: return {"Fill List Var. Name..", "Select Var Name.."};
    case K::FileListBox: return {"File Var. Name..", "Select Var Name.."};
    case K::ComboBox: return {"Fill Var. Name..", "Select Var Name.."};
    case K::DirListBox: return {"File Filter Var. Name..", "Selected File Var Name.."};
    default: return {"Variable Name..", ""};
    }
}

ControlTemplate control(ControlKind kind, int id, std::string_view caption, int x, int y, int w,
                        int h, std::uint32_t flags = 0) {
    ControlTemplate c;
    c.kind = kind;
    c.id = id;
    c.caption = caption;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    c.flags = flags;
    return c;
}

// A label above an edit field, across the dialog.
void labelledEdit(DialogTemplate& t, int& y, std::string_view label, int id) {
    // Worked: starting at y=6, the label sits at 6 and the 12-high edit at 16, and y advances to
    // 34, leaving 6 units below the edit.
    t.controls.push_back(control(ControlKind::LText, -1, label, 6, y, 158, 8));
    t.controls.push_back(control(ControlKind::Edit, id, "", 6, y + 10, 158, 12));
    y += 28;
}

// OK is the default button. The width of 170 fits the 6 + 158 + 6 field layout; the height is the
// button row plus 20 (14 for the buttons, 6 below).
void okCancel(DialogTemplate& t, int y) {
    t.controls.push_back(control(ControlKind::DefPushButton, dialogs::IdOk, "OK", 24, y, 50, 14));
    t.controls.push_back(
        control(ControlKind::PushButton, dialogs::IdCancel, "Cancel", 96, y, 50, 14));
    t.w = 170;
    t.h = y + 20;
}

// A procedure made with an empty Message still validates; it just shows nothing.
void show(const Message& message, const std::string& text) {
    if (message) message(text);
}

// Shows why a name cannot be used; false when it cannot.
bool nameUsable(const Message& message, const std::string& name, bool integer) {
    // Each rejection except Empty appends the typed name to its message, so the user sees which
    // text was refused.
    switch (dialogs::checkVariableName(name, integer)) {
    case dialogs::NameProblem::None: return true;
    case dialogs::NameProblem::Empty: show(message, text::kNameRequired); break;
    case dialogs::NameProblem::NeedsDollar: show(message, text::kNeedsDollar + name); break;
    case dialogs::NameProblem::DollarNotAllowed: show(message, text::kNoDollar + name); break;
    case dialogs::NameProblem::TooLong: show(message, text::kNameTooLong + name); break;
    case dialogs::NameProblem::BadCharacter: show(message, text::kNameBadCharacter + name); break;
    }
    return false;
}

bool labelUsable(const Message& message, const std::string& label) {
    // Quote and LineBreak share one message; any problem returns false.
    switch (dialogs::checkLabel(label)) {
    case dialogs::TextProblem::None: return true;
    case dialogs::TextProblem::Quote:
    case dialogs::TextProblem::LineBreak: show(message, text::kLabelQuote); break;
    case dialogs::TextProblem::TooLong: show(message, text::kLabelTooLong); break;
    }
    return false;
}

} // namespace

// Returns nullopt for kinds whose kindInfo has no options caption. Worked, for a push button whose
// kindInfo has text and one variable: the group box is 14 + 12*5 = 74 high at y=6, so y becomes
// 86; the text field moves y to 114 and the variable field to 142; OK and Cancel go at 144 and the
// dialog is 164 high.
std::optional<DialogTemplate> itemOptionsTemplate(ItemKind kind) {
    const auto& info = dialogs::kindInfo(kind);
    if (info.options.empty()) return std::nullopt;
    DialogTemplate t;
    t.name = "ITEMOPTIONS";
    t.caption = info.options;
    int y = 6;
    const auto subs = choices(kind);
    if (!subs.empty()) {
        const int h = 14 + 12 * static_cast<int>(subs.size());
        t.controls.push_back(control(ControlKind::GroupBox, -1, choiceTitle(kind), 6, y, 158, h));
        // Radio i gets id IdFirstSubKind + i and sits 12 units below the one before, starting 12
        // units inside the box.
        for (std::size_t i = 0; i < subs.size(); ++i)
            t.controls.push_back(control(ControlKind::RadioButton, IdFirstSubKind + int(i),
                                         subs[i].label, 14, y + 12 + 12 * int(i), 140, 10));
        y += h + 6;
    }
    if (info.hasText) labelledEdit(t, y, textLabel(kind), IdText);
    const auto labels = variableLabels(kind);
    for (int v = 0; v < info.variables; ++v)
        labelledEdit(t, y, labels[std::size_t(v)], IdVariable1 + v);
    okCancel(t, y + 2);
    return t;
}

DialogTemplate frameOptionsTemplate() {
    DialogTemplate t;
    t.name = "FRAMEOPTIONS";
    t.caption = "Dialog Box Options";
    const auto add = [&](ControlKind k, int id, std::string_view s, int x, int y, int w, int h) {
        t.controls.push_back(control(k, id, s, x, y, w, h));
    };
    // The caption edit is indented under its checkbox. init and command enable it only while that
    // box is ticked, and the help number edit follows IdHelpOn the same way.
    add(ControlKind::CheckBox, IdCaptionOn, "Moveable with Caption", 6, 6, 158, 10);
    add(ControlKind::LText, -1, "Caption Text..", 18, 18, 146, 8);
    add(ControlKind::Edit, IdCaption, "", 18, 28, 146, 12);
    add(ControlKind::CheckBox, IdCentered, "Center DialogBox Horizontally", 6, 46, 158, 10);
    add(ControlKind::CheckBox, IdModeless, "Allow Telvora to be Active", 6, 58, 158, 10);
    add(ControlKind::CheckBox, IdSmallFont, "Use Small System Font", 6, 70, 158, 10);
    add(ControlKind::CheckBox, IdHelpOn, "Help ID Number", 6, 84, 80, 10);
    add(ControlKind::Edit, IdHelpNumber, "", 90, 83, 74, 12);
    okCancel(t, 104);
    return t;
}

// Ticks the radio whose sub equals the item's current sub. If none matches, all stay clear and
// store keeps item_.sub unchanged.
void ItemOptions::init(dialogs::DialogItems& d) {
    const auto subs = choices(item_.kind);
    for (std::size_t i = 0; i < subs.size(); ++i)
        d.setChecked(IdFirstSubKind + int(i), subs[i].sub == item_.sub);
    const auto& info = dialogs::kindInfo(item_.kind);
    if (info.hasText) d.setText(IdText, item_.text);
    if (info.variables > 0) d.setText(IdVariable1, item_.var1);
    if (info.variables > 1) d.setText(IdVariable2, item_.var2);
    d.setFocus(info.hasText ? IdText : IdVariable1);
}

// Works on a copy, so a failed check leaves item_ as it was. Fields are read and checked in screen
// order, and the first failure returns false.
bool ItemOptions::store(dialogs::DialogItems& d) {
    const auto& info = dialogs::kindInfo(item_.kind);
    dialogs::DesignItem next = item_;
    const auto subs = choices(item_.kind);
    for (std::size_t i = 0; i < subs.size(); ++i)
        if (d.checked(IdFirstSubKind + int(i))) next.sub = subs[i].sub;
    if (info.hasText) {
        next.text = d.text(IdText);
        // The comma expression sets the focus and yields false in a single return.
        if (!labelUsable(message_, next.text)) return d.setFocus(IdText), false;
    }
    if (info.variables > 0) {
        next.var1 = d.text(IdVariable1);
        // Both variables follow the kind's one integerVariable rule, so a kind's two names are
        // either both integer names or both string names.
        if (!nameUsable(message_, next.var1, info.integerVariable))
            return d.setFocus(IdVariable1), false;
    }
    if (info.variables > 1) {
        next.var2 = d.text(IdVariable2);
        if (!nameUsable(message_, next.var2, info.integerVariable))
            return d.setFocus(IdVariable2), false;
    }
    item_ = std::move(next);
    return true;
}

// Only clicks matter. OK ends the dialog only when store succeeds; Cancel ends it with item_
// untouched.
void ItemOptions::command(dialogs::DialogItems& d, int id, dialogs::Notify what) {
    if (what != dialogs::Notify::Clicked) return;
    if (id == dialogs::IdOk && store(d)) d.end(dialogs::IdOk);
    if (id == dialogs::IdCancel) d.end(dialogs::IdCancel);
}

void FrameOptions::init(dialogs::DialogItems& d) {
    d.setChecked(IdCaptionOn, frame_.has(dialogs::FrameCaption));
    d.setText(IdCaption, frame_.caption);
    d.setChecked(IdCentered, frame_.has(dialogs::FrameCentered));
    d.setChecked(IdModeless, frame_.has(dialogs::FrameModeless));
    d.setChecked(IdSmallFont, frame_.has(dialogs::FrameSmallFont));
    d.setChecked(IdHelpOn, frame_.helpId.has_value());
    d.setText(IdHelpNumber, frame_.helpId ? std::to_string(*frame_.helpId) : std::string());
    d.setEnabled(IdCaption, frame_.has(dialogs::FrameCaption));
    d.setEnabled(IdHelpNumber, frame_.helpId.has_value());
}

// Uses the same copy-and-commit steps as ItemOptions::store. The caption text is read and checked
// whether or not IdCaptionOn is ticked.
bool FrameOptions::store(dialogs::DialogItems& d) {
    dialogs::DesignFrame next = frame_;
    next.caption = d.text(IdCaption);
    if (!labelUsable(message_, next.caption)) return d.setFocus(IdCaption), false;
    const std::pair<int, dialogs::FrameFlag> flags[] = {{IdCaptionOn, dialogs::FrameCaption},
                                                        {IdCentered, dialogs::FrameCentered},
                                                        {IdModeless, dialogs::FrameModeless},
                                                        {IdSmallFont, dialogs::FrameSmallFont}};
    // Each ticked box ORs its flag in, and each clear box masks its flag out. Flag bits outside
    // these four carry over from frame_ unchanged.
    for (auto [id, flag] : flags)
        next.flags = d.checked(id) ? (next.flags | flag) : (next.flags & ~unsigned(flag));
    // The help ID is cleared first, so an unticked Help ID box removes any stored number, whatever
    // the edit holds.
    next.helpId.reset();
    if (d.checked(IdHelpOn)) {
        const std::string s = d.text(IdHelpNumber);
        int n = -1;
        // from_chars must consume the whole string. "12" gives 12, while "12a" (end stops early),
        // "" and " 5" (parse error) and "-1" (below zero) are refused.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec != std::errc() || end != s.data() + s.size() || n < 0 ||
            n > dialogs::kMaxCoordinate) {
            show(message_, text::kHelpIdNumber);
            return d.setFocus(IdHelpNumber), false;
        }
        next.helpId = n;
    }
    frame_ = std::move(next);
    return true;
}

void FrameOptions::command(dialogs::DialogItems& d, int id, dialogs::Notify what) {
    if (what != dialogs::Notify::Clicked) return;
    // Ticking or clearing a checkbox enables or disables its edit at once, before OK is pressed.
    if (id == IdCaptionOn) d.setEnabled(IdCaption, d.checked(IdCaptionOn));
    if (id == IdHelpOn) d.setEnabled(IdHelpNumber, d.checked(IdHelpOn));
    if (id == dialogs::IdOk && store(d)) d.end(dialogs::IdOk);
    if (id == dialogs::IdCancel) d.end(dialogs::IdCancel);
}

} // namespace telvora::dlgedit
