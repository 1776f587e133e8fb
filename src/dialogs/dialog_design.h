// A macro dialog as a design: the frame and an ordered list of items, positioned in
// dialog units. The list order is the order of the lines in the DIALOGBOX ... DEND text
// (dialogs/dialog_text.h) and so the tab order of the finished dialog. tvdlged edits a
// design; the macro compiler reads one from macro source; the program's own dialogs are
// designs too (resources/dialogs), with the attributes a macro's definition leaves out.
#pragma once
#include "dialogs/dialog_template.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::dialogs {

// The kinds of item, in the order of tvdlged's Items menu.
enum class ItemKind {
    Text,         // LTEXT / CTEXT / RTEXT by alignment
    VariableText, // VTEXT: shows a string variable
    DirPath,      // DIRPATH: the directory list's current path
    CheckBox,
    PushButton, // PUSHBUTTON ... UPDATEPB by PushKind
    RadioButton,
    ListBox,
    FileListBox, // FLISTBOX: lines of a file
    DirListBox,  // DIRLISTBOX
    ComboBox,
    Edit,
    FileEdit, // SEDIT: a file in an editor
    FileText, // STEXT: a file in a read-only viewer
    GroupBox,
};
inline constexpr int kItemKindCount = 14;

// Sub-kinds: the alignment of a Text, the role of a PushButton, the grouping of a RadioButton.
enum TextAlign { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
enum PushKind {
    PushNormal = 0,
    PushDefault = 1,
    PushCancel = 2,
    PushDefaultCancel = 3,
    PushUpdate = 4
};
enum RadioKind { RadioWithinGroup = 0, RadioGroupStart = 1, RadioGroupEnd = 2 };

// Frame flags as the text writes their sum.
enum FrameFlag : unsigned {
    FrameCentered = 1,  // centred over the main window
    FrameCaption = 4,   // title bar with the caption
    FrameModeless = 8,  // the main program stays active
    FrameSmallFont = 16 // the small dialog font
};

inline constexpr std::size_t kMaxItems = 100;
inline constexpr std::size_t kMaxGroupBoxes = 8;
inline constexpr std::size_t kMaxCaption = 255; // frame caption and item texts
inline constexpr std::size_t kMaxVariable = 39;
inline constexpr int kMaxCoordinate = 32767; // a signed 16-bit field of the compiled template
inline constexpr int kComboHeight = 42;      // the height every combo box is written with

// What the program's own dialogs say of an item beyond a macro's definition: the id their
// procedures talk to it by and how it looks and behaves. A macro's item leaves it empty;
// the macro compiler reads it and leaves it aside (a compiled dialog's ids and styles
// follow from its kinds).
struct ItemAttributes {
    std::optional<int> id;   // else the id the kind implies (design_template.h)
    bool frame = false;      // a static text that is a frame: the custom control its text names
    std::uint32_t flags = 0; // ControlFlag bits
    int maxLength = 0;       // an edit field's most characters; 0 = no limit
    bool empty() const { return !id && !frame && flags == 0 && maxLength == 0; }
    bool operator==(const ItemAttributes&) const = default;
};

struct DesignItem {
    ItemKind kind = ItemKind::Text;
    int sub = 0; // TextAlign, PushKind or RadioKind; 0 for the other kinds
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string text; // label; for VTEXT and DIRPATH only what the editor shows
    std::string var1, var2;
    ItemAttributes attributes;
    bool operator==(const DesignItem&) const = default;
};

struct DesignFrame {
    int x = 0, y = 0, cx = 0, cy = 0; // x, y relative to the editor's client area
    unsigned flags = 0;               // sum of FrameFlag
    std::string caption;              // written only with FrameCaption
    std::optional<int> helpId;
    bool has(FrameFlag f) const { return (flags & f) != 0; }
    bool operator==(const DesignFrame&) const = default;
};

struct DialogDesign {
    DesignFrame frame;
    std::vector<DesignItem> items;
    std::size_t groupBoxes() const;
    bool operator==(const DialogDesign&) const = default;
};

// What every kind is and holds.
struct ItemKindInfo {
    ItemKind kind;
    int command;                // its Items menu command
    std::string_view menuText;  // its Items menu entry
    std::string_view typeName;  // the position window's "Type" line
    std::string_view options;   // caption of its options dialog
    bool hasText;               // a label the user types
    int variables;              // 0, 1 or 2
    bool integerVariable;       // check box and radio button; the others take strings
    int cx, cy;                 // size when placed
    std::string_view shownText; // initial label, or what a label-less kind shows
    std::string_view var1, var2;
};
std::span<const ItemKindInfo> itemKinds();
const ItemKindInfo& kindInfo(ItemKind kind);

// A new item of kind at (x, y) with the size, text and variables it gets when placed.
DesignItem newItem(ItemKind kind, int x, int y);

// The keyword the text writes for an item (LTEXT, BEGINGROUP_RADIOBUTTON, ...).
std::string_view itemKeyword(const DesignItem& item);

// Why a typed variable name cannot be used, if it cannot.
enum class NameProblem {
    None,
    Empty,
    NeedsDollar,      // a string variable must end in '$'
    DollarNotAllowed, // an integer variable must not
    TooLong,
    BadCharacter, // a blank, comma, quote or operator would end the name early in the text
};
NameProblem checkVariableName(std::string_view name, bool integerVariable);

// True when the character ends a variable name in the text (the macro language's
// delimiters and the comma).
bool endsVariableName(char c);

// Why a typed label or caption cannot be used, if it cannot: the text has no escape, so
// a double quote or a line break would end it early.
enum class TextProblem { None, Quote, LineBreak, TooLong };
TextProblem checkLabel(std::string_view text);

} // namespace telvora::dialogs
