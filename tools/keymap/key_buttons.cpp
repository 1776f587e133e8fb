// Layout of the keyboard picture and the slots of the remappable keys.
#include "key_buttons.h"

#include "terminal/keys/key_map.h"

#include <vector>

namespace telvora::keymap {

namespace slot = terminal::keys::slot;

namespace {

// The standard width and height of one key: four quarter units, so x += kRow steps one key.
constexpr int kRow = 4; // one key, in quarter keys
// The "no slot" marker, which editable() rejects through its slot >= 0 test.
constexpr int kNone = -1;

// A key that cannot be remapped.
KeyButton fixed(std::string_view caption, int x, int y, int w = kRow) {
    // Id 0 with no slots, so keyButton() never returns it and editable() is false in every mode.
    return {caption, 0, x, y, w, kRow, kNone, kNone, kNone};
}

KeyButton mapped(std::string_view caption, int id, int x, int y, int unshifted, int shifted = kNone,
                 int controlled = kNone, int w = kRow, int h = kRow) {
    return {caption, id, x, y, w, h, unshifted, shifted, controlled};
}

// A row of one-character keys; the captions are one-character views of the row text.
void addRow(std::vector<KeyButton>& keys, std::string_view row, int x, int y) {
    // The substrings view the caller's row text, which is a string literal each time, so the
    // captions stay valid after build() returns; "QWERTYUIOP[]" at x 6 puts Q at 6, W at 10 and ]
    // at 50.
    for (std::size_t i = 0; i < row.size(); ++i, x += kRow)
        keys.push_back(fixed(row.substr(i, 1), x, y));
}

std::vector<KeyButton> build() {
    std::vector<KeyButton> k;
    // Rows lie one key apart, starting two units below the function row; nav and pad are the left
    // edges of the cursor block and the keypad.
    const int top = 0, r1 = 6, r2 = 10, r3 = 14, r4 = 18, r5 = 22;
    const int nav = 62, pad = 76;
    // Function row. F1 edits the F10 strings, which the terminal sends for F1.
    k.push_back(fixed("Esc", 0, top));
    // The function keys share runs of slots from F2, ShiftF2 and CtrlF2: F2 to F9 use offsets 0 to
    // 7, F1 uses 8, F11 uses 9 and F12 uses 10, while F10 itself stays fixed.
    k.push_back(mapped("F1", 57, 8, top, slot::F2 + 8, slot::ShiftF2 + 8, slot::CtrlF2 + 8));
    // The jumps from 20 to 26 and from 38 to 44 leave gaps between the groups of function keys.
    const int fx[] = {12, 16, 20, 26, 30, 34, 38, 44};
    for (int i = 0; i < 8; ++i) {
        static constexpr std::string_view names[] = {"F2", "F3", "F4", "F5",
                                                     "F6", "F7", "F8", "F9"};
        k.push_back(mapped(names[i], 410 + 10 * i, fx[i], top, slot::F2 + i, slot::ShiftF2 + i,
                           slot::CtrlF2 + i));
    }
    k.push_back(fixed("F10", 48, top));
    k.push_back(mapped("F11", 500, 52, top, slot::F2 + 9, slot::ShiftF2 + 9, slot::CtrlF2 + 9));
    k.push_back(mapped("F12", 510, 56, top, slot::F2 + 10, slot::ShiftF2 + 10, slot::CtrlF2 + 10));
    k.push_back(fixed("PrtSc", nav, top));
    k.push_back(fixed("ScrLk", nav + 4, top));
    k.push_back(fixed("Pause", nav + 8, top));
    // Main block.
    addRow(k, "`1234567890-=", 0, r1);
    k.push_back(mapped("Bksp", 390, 52, r1, slot::Backspace, kNone, slot::CtrlBackspace, 8));
    k.push_back(mapped("Tab", 380, 0, r2, slot::Tab, kNone, kNone, 6));
    addRow(k, "QWERTYUIOP[]", 6, r2);
    k.push_back(fixed("\\", 54, r2, 6));
    k.push_back(fixed("Caps", 0, r3, 7));
    addRow(k, "ASDFGHJKL;'", 7, r3);
    k.push_back(mapped("Enter", 370, 51, r3, slot::Enter, kNone, kNone, 9));
    k.push_back(fixed("Shift", 0, r4, 9));
    addRow(k, "ZXCVBNM,./", 9, r4);
    k.push_back(fixed("Shift", 49, r4, 11));
    k.push_back(fixed("Ctrl", 0, r5, 6));
    k.push_back(fixed("Alt", 10, r5, 6));
    k.push_back(fixed("Space", 16, r5, 28));
    k.push_back(fixed("Alt", 44, r5, 6));
    k.push_back(fixed("Ctrl", 54, r5, 6));
    // Editing and cursor keys.
    k.push_back(mapped("Ins", 860, nav, r1, slot::Insert));
    // Four slots from PageUp, and the same four from CtrlPageUp, in the order PgUp +0, PgDn +1,
    // End +2, Home +3; these keys have no shifted slot.
    k.push_back(mapped("Ho", 810, nav + 4, r1, slot::PageUp + 3, kNone, slot::CtrlPageUp + 3));
    k.push_back(mapped("PU", 780, nav + 8, r1, slot::PageUp, kNone, slot::CtrlPageUp));
    k.push_back(mapped("Del", 870, nav, r2, slot::Delete));
    k.push_back(mapped("End", 800, nav + 4, r2, slot::PageUp + 2, kNone, slot::CtrlPageUp + 2));
    k.push_back(mapped("PD", 790, nav + 8, r2, slot::PageUp + 1, kNone, slot::CtrlPageUp + 1));
    // Arrow slots from Left: left +0, up +1, right +2, down +3.
    k.push_back(mapped("^", 830, nav + 4, r4, slot::Left + 1));
    k.push_back(mapped("<", 820, nav, r5, slot::Left));
    k.push_back(mapped("\\/", 850, nav + 4, r5, slot::Left + 3));
    k.push_back(mapped(">", 840, nav + 8, r5, slot::Left + 2));
    // Numeric keypad.
    k.push_back(fixed("Num", pad, r1));
    k.push_back(mapped("/", 250, pad + 4, r1, slot::KeypadSlash));
    k.push_back(mapped("*", 200, pad + 8, r1, slot::KeypadStar));
    k.push_back(mapped("-", 230, pad + 12, r1, slot::KeypadMinus));
    k.push_back(mapped("+", 210, pad + 12, r2, slot::KeypadPlus, kNone, kNone, kRow, 2 * kRow));
    static constexpr std::string_view digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Keypad digit d has id 260 + 10 * d and slot Keypad0 + d; 0 sits on the bottom row at double
    // width, 1 to 3 on r4, 4 to 6 on r3 and 7 to 9 on r2.
    const int dx[] = {0, 0, 4, 8, 0, 4, 8, 0, 4, 8};
    const int dy[] = {r5, r4, r4, r4, r3, r3, r3, r2, r2, r2};
    for (int d = 0; d < 10; ++d)
        k.push_back(mapped(digits[d], 260 + 10 * d, pad + dx[d], dy[d], slot::Keypad0 + d, kNone,
                           kNone, d == 0 ? 2 * kRow : kRow));
    k.push_back(mapped(".", 240, pad + 8, r5, slot::KeypadPeriod));
    KeyButton ent =
        mapped("Ent", 360, pad + 12, r4, slot::KeypadEnter, kNone, kNone, kRow, 2 * kRow);
    // Ent keeps a slot and an id, so keyButton(360) finds it, but editable() is false for it in
    // every mode.
    ent.alwaysDisabled = true;
    k.push_back(ent);
    return k;
}

} // namespace

std::span<const KeyButton> keyButtons() {
    // Built once on the first call; the returned span points into this static vector and stays
    // valid for the rest of the program.
    static const std::vector<KeyButton> keys = build();
    return keys;
}

const KeyButton* keyButton(int id) {
    // A linear search where id 0 never matches, so fixed keys and unknown ids both give nullptr.
    for (const auto& k : keyButtons())
        if (id != 0 && k.id == id) return &k;
    return nullptr;
}

int slotFor(const KeyButton& key, Mode mode) {
    switch (mode) {
    case Mode::Shifted: return key.shifted;
    case Mode::Controlled: return key.controlled;
    // Keyboard and Unshifted both fall here and edit the unshifted slot.
    default: return key.unshifted;
    }
}

bool editable(const KeyButton& key, Mode mode) {
    // For example, Tab in Shifted mode has shifted == kNone and is not editable, while F5 in
    // Controlled mode edits CtrlF2 + 3.
    return key.id != 0 && !key.alwaysDisabled && slotFor(key, mode) >= 0;
}

} // namespace telvora::keymap
