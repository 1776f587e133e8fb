// Dialog templates as data, what the one builder makes a dialog from: a dialog's caption,
// size and controls, positioned in dialog units (x: a quarter of the average character
// width, y: an eighth of the character height). They are made from designs
// (dialogs/design_template.h): the program's own dialogs are kept as DIALOGBOX ... DEND
// texts in resources/dialogs, macro dialogs come from the compiled macro file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::dialogs {

enum class ControlKind {
    LText, // static text, left aligned
    CText, // static text, centred
    RText, // static text, right aligned
    Edit,  // one-line edit (multiline flag for more)
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ListBox,
    ComboBox, // drop-down list
    Frame,    // a bordered box with no text (lamps, custom areas)
};

// Flag bits of a control.
enum ControlFlag : std::uint32_t {
    FlagPassword = 1u << 0, // edit shows bullets
    FlagReadOnly = 1u << 1,
    FlagMultiLine = 1u << 2,
    FlagDisabled = 1u << 3,
    FlagHidden = 1u << 4,
    FlagSorted = 1u << 5,    // list keeps its items sorted
    FlagBorder = 1u << 6,    // static text with a border
    FlagGroup = 1u << 7,     // first of a group of radio buttons
    FlagEditable = 1u << 8,  // combo box with an edit field
    FlagFixedFont = 1u << 9, // text in the fixed-pitch font (columns of bytes, hex dumps)
};

struct ControlTemplate {
    ControlKind kind = ControlKind::LText;
    int id = -1;
    std::string caption;
    int x = 0, y = 0, w = 0, h = 0;
    std::uint32_t flags = 0;
    int maxLength = 0; // edit fields: 0 = no limit

    bool has(ControlFlag f) const { return (flags & f) != 0; }
    bool operator==(const ControlTemplate&) const = default;
};

struct DialogTemplate {
    std::string name;
    std::string caption;
    int w = 0, h = 0;
    int helpContext = 0;
    std::vector<ControlTemplate> controls;

    const ControlTemplate* control(int id) const;
    bool operator==(const DialogTemplate&) const = default;
};

// The dialog resources/dialogs/NAME.dlg compiled into the program (with the items of
// NAME-2.dlg, NAME-3.dlg... after its own), or nothing.
std::optional<DialogTemplate> builtInDialog(std::string_view name);

} // namespace telvora::dialogs
