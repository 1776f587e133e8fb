// A macro dialog as the compiled file holds it: the dialog template (the classic
// little-endian in-memory dialog template, byte for byte) in the dialog template area, and
// the 297-byte binding block in the constant pool that ties the controls to variables by
// their operand words. The one encoder and decoder of both.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvora::macro {

// The control keywords in the order the dialog text tries them (HELPID and DEND end it).
enum class DialogKeyword : std::uint8_t {
    LText,
    CText,
    RText,
    GroupBox,
    Edit,
    ListBox,
    CheckBox,
    PushButton,
    DefPushButton,
    RadioButton,
    BeginGroupRadio,
    EndGroupRadio,
    CancelButton,
    DefCancelButton,
    SText,
    SEdit,
    VText,
    FListBox,
    UpdatePb,
    HelpId,
    ComboBox,
    DirListBox,
    DirPath,
};

// Window classes of the template's controls.
enum ControlClass : std::uint8_t {
    ClassButton = 0x80,
    ClassEdit = 0x81,
    ClassStatic = 0x82,
    ClassListBox = 0x83,
    ClassComboBox = 0x85,
};

// Dialog flags of the definition and of the instruction.
enum DialogFlag : std::uint16_t {
    DialogCentered = 1,
    DialogCaption = 4,
    DialogModeless = 8,
    DialogSmallFont = 16,
};

inline constexpr std::uint32_t kGroupStyle = 0x00020000; // starts a tab/arrow group
inline constexpr std::size_t kBindingBytes = 297;
inline constexpr std::size_t kMaxDialogArea = 19920;
inline constexpr std::size_t kMaxDialogControls = 255; // the template counts them in a byte

struct DialogControl {
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0xFFFF;
    std::uint32_t style = 0;
    std::uint8_t cls = ClassStatic;
    std::string text;
    bool operator==(const DialogControl&) const = default;
};

struct DialogBox {
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    bool smallFont = false; // 8 point "Helv" follows the caption
    std::vector<DialogControl> controls;
    bool operator==(const DialogBox&) const = default;
};

std::vector<std::uint8_t> encodeDialogTemplate(const DialogBox& box);
// Nothing when the bytes end early, a text runs past them, or bytes are left over.
std::optional<DialogBox> decodeDialogTemplate(std::span<const std::uint8_t> bytes);

// Limits per dialog of each bound kind: the binding block has room for no more.
inline constexpr int kMaxListBoxes = 4, kMaxComboBoxes = 4, kMaxEdits = 16, kMaxCheckBoxes = 16,
                     kMaxRadioGroups = 4, kMaxRadiosPerGroup = 16, kMaxVTexts = 8,
                     kMaxFileLists = 4;
// Push and update buttons end at their last result codes (2 + n < 100, 100 + n < 150).
inline constexpr int kMaxPushButtons = 98, kMaxUpdateButtons = 50;

// Control ids by kind and index. The classic numbering (push button 1050 + n, update button
// 1091 + n, radio button 1084 + 16 g + k) runs into the list boxes, the radio groups and the
// edit fields; the controls that would collide take ids from ranges of their own instead,
// so no two controls of a dialog share an id.
std::uint16_t pushButtonId(int n);
std::uint16_t updateButtonId(int n);
std::uint16_t radioButtonId(int group, int k); // group from 1

// The binding block: counts, then the operand words of the bound variables.
struct DialogBinding {
    std::uint16_t listBoxes = 0, edits = 0, pushButtons = 0, radioGroups = 0, checkBoxes = 0,
                  hasSText = 0, hasSEdit = 0, vTexts = 0, fileLists = 0, updateButtons = 0,
                  comboBoxes = 0, hasDirList = 0;
    std::array<std::uint16_t, 4> listVar{}, listSel{}, comboList{}, comboText{};
    std::array<std::uint16_t, 16> edit{};
    struct Group {
        std::uint16_t count = 0;
        std::array<std::uint16_t, 16> vars{};
        bool operator==(const Group&) const = default;
    };
    std::array<Group, 4> groups{};
    std::array<std::uint16_t, 16> check{};
    std::uint16_t sText = 0, sEdit = 0;
    std::array<std::uint16_t, 8> vText{};
    std::array<std::uint16_t, 4> fileSource{}, fileSel{};
    std::uint16_t dirPattern = 0, dirSel = 0;
    std::uint8_t hasDirPath = 0;
    bool operator==(const DialogBinding&) const = default;
};

std::array<std::uint8_t, kBindingBytes> encodeBinding(const DialogBinding& b);
// Nothing when fewer than 297 bytes are given or a count exceeds its array.
std::optional<DialogBinding> decodeBinding(std::span<const std::uint8_t> bytes);

// What a template control is, from its class, style and id (the binding follows the
// template order kind by kind).
DialogKeyword controlKeyword(const DialogControl& c);

} // namespace telvora::macro
