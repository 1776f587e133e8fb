/*
 * Holds the per-kind table that drives new items, plus the checks applied to typed names and
 * labels. kindInfo and itemKinds read one constant table, and newItem seeds an item from it.
 * itemKeyword picks the text's keyword from kind and sub-kind. Each check function reports the
 * first problem it finds, in a fixed order.
 */
#include "dialogs/dialog_design.h"

#include <algorithm>
#include <array>

namespace telvora::dialogs {
namespace {

using K = ItemKind;

// Rows must stay in ItemKind order, because kindInfo indexes this array by the enum's value.
constexpr std::array<ItemKindInfo, kItemKindCount> kKinds{{
    {K::Text, 207, "Text", "TEXT", "Text Options", true, 0, false, 16, 8, "text", "", ""},
    {K::VariableText, 208, "Variable Text", "VARIABLE TEXT", "Variable Text Options", false, 1,
     false, 16, 9, "Variable Text", "Var1$", ""},
    {K::DirPath, 220, "Directory Path Text", "DIR PATH TEXT", "", false, 0, false, 16, 8,
     "Dir Path", "", ""},
    {K::CheckBox, 209, "Check Box", "CHECKBOX", "Check Box Options", true, 1, true, 28, 10, "Check",
     "Var1", ""},
    {K::PushButton, 210, "PushButton", "PUSHBUTTON", "Push Button Options", true, 0, false, 50, 14,
     "Button", "", ""},
    {K::RadioButton, 211, "RadioButton", "RADIOBUTTON", "Radio Button Options", true, 1, true, 28,
     10, "Radio", "Var1", ""},
    {K::ListBox, 212, "List Box", "LIST BOX", "List Box Options", false, 2, false, 49, 33, "",
     "Var1$", "Var2$"},
    {K::FileListBox, 213, "File Linked List Box", "FILE LIST BOX", "File List Box Options", false,
     2, false, 49, 33, "", "Var1$", "Var2$"},
    {K::DirListBox, 219, "Directory List Box", "DIR LIST BOX", "Directory List Box Options", false,
     2, false, 49, 33, "", "Var1$", "Var2$"},
    {K::ComboBox, 218, "Combo Box", "COMBO BOX", "Combo Box Options", false, 2, false, 32, 40, "",
     "Var1$", "Var2$"},
    {K::Edit, 215, "Edit Box", "EDIT BOX", "Edit Box Options", false, 1, false, 32, 12, "", "Var1$",
     ""},
    {K::FileEdit, 214, "File Linked Edit Box", "FILE EDIT BOX", "File Edit Box Options", false, 1,
     false, 49, 33, "", "Var1$", ""},
    {K::FileText, 217, "File Linked Text Box", "FILE TEXT BOX", "File Text Box Options", false, 1,
     false, 49, 33, "", "Var1$", ""},
    {K::GroupBox, 216, "Group Box", "GROUP BOX", "Group Box Options", true, 0, false, 32, 34,
     "Group", "", ""},
}};

} // namespace

std::size_t DialogDesign::groupBoxes() const {
    return static_cast<std::size_t>(std::count_if(
        items.begin(), items.end(), [](const DesignItem& i) { return i.kind == K::GroupBox; }));
}

std::span<const ItemKindInfo> itemKinds() {
    return kKinds;
}

const ItemKindInfo& kindInfo(ItemKind kind) {
    // Precondition: kind is one of the enum's values; there is no range check, and the table has
    // exactly one row per value.
    return kKinds[static_cast<std::size_t>(kind)];
}

DesignItem newItem(ItemKind kind, int x, int y) {
    const ItemKindInfo& k = kindInfo(kind);
    DesignItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.cx = k.cx;
    item.cy = k.cy;
    // Size, label and variable names come from the table, while sub stays 0 and the attributes
    // stay empty. So a new push button is a normal one and a new text is left-aligned.
    item.text = k.shownText;
    item.var1 = k.var1;
    item.var2 = k.var2;
    return item;
}

std::string_view itemKeyword(const DesignItem& item) {
    static constexpr std::array<std::string_view, 3> kTexts{"LTEXT", "CTEXT", "RTEXT"};
    static constexpr std::array<std::string_view, 5> kPushes{
        "PUSHBUTTON", "DEFPUSHBUTTON", "CANCELBUTTON", "DEFCANCELBUTTON", "UPDATEPB"};
    static constexpr std::array<std::string_view, 3> kRadios{
        "RADIOBUTTON", "BEGINGROUP_RADIOBUTTON", "ENDGROUP_RADIOBUTTON"};
    const auto pick = [&](auto& names) {
        // An out-of-range sub is clamped to the nearest name: a push button with sub 7 writes
        // UPDATEPB, and one with sub -1 writes PUSHBUTTON.
        return names[static_cast<std::size_t>(std::clamp<int>(item.sub, 0, int(names.size()) - 1))];
    };
    switch (item.kind) {
    case K::Text: return pick(kTexts);
    case K::VariableText: return "VTEXT";
    case K::DirPath: return "DIRPATH";
    case K::CheckBox: return "CHECKBOX";
    case K::PushButton: return pick(kPushes);
    case K::RadioButton: return pick(kRadios);
    case K::ListBox: return "LISTBOX";
    case K::FileListBox: return "FLISTBOX";
    case K::DirListBox: return "DIRLISTBOX";
    case K::ComboBox: return "COMBOBOX";
    case K::Edit: return "EDIT";
    case K::FileEdit: return "SEDIT";
    case K::FileText: return "STEXT";
    case K::GroupBox: return "GROUPBOX";
    }
    // Reached only for a value outside the enum.
    return "LTEXT";
}

bool endsVariableName(char c) {
    // The macro language's delimiters (a name stops at any of them) and the comma.
    static constexpr std::string_view kDelimiters{" \t\r\n><!+-/*%^=()&|,\0", 21};
    return kDelimiters.find(c) != std::string_view::npos;
}

NameProblem checkVariableName(std::string_view name, bool integerVariable) {
    if (name.empty()) return NameProblem::Empty;
    const bool dollar = name.back() == '$';
    // The '$' rules are tested before the length, and the length counts the '$'. So a 45-character
    // integer name ending in '$' reports DollarNotAllowed, not TooLong.
    if (integerVariable && dollar) return NameProblem::DollarNotAllowed;
    if (!integerVariable && !dollar) return NameProblem::NeedsDollar;
    if (name.size() > kMaxVariable) return NameProblem::TooLong;
    // A double quote is refused as well, though it is not among the delimiters.
    for (char c : name)
        if (endsVariableName(c) || c == '"') return NameProblem::BadCharacter;
    return NameProblem::None;
}

TextProblem checkLabel(std::string_view text) {
    // The checks run in this order, so a text that is too long and also holds a quote reports
    // Quote.
    if (text.find('"') != std::string_view::npos) return TextProblem::Quote;
    if (text.find_first_of("\r\n") != std::string_view::npos) return TextProblem::LineBreak;
    if (text.size() > kMaxCaption) return TextProblem::TooLong;
    return TextProblem::None;
}

} // namespace telvora::dialogs
