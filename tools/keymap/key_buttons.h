// The keyboard picture of the remapper: every key of a 101-key keyboard with its place,
// and for the remappable keys their button id and the slot each display mode edits.
#pragma once
#include <span>
#include <string_view>

namespace telvora::keymap {

// Display modes of the keyboard dialog, by the id of their radio button.
enum class Mode { Keyboard = 1000, Unshifted = 1001, Shifted = 1002, Controlled = 1003 };

struct KeyButton {
    std::string_view caption;
    int id;         // 0 for keys that cannot be remapped
    int x, y, w, h; // in quarter key widths
    int unshifted;  // slot for the key alone (also used by the Keyboard mode), -1 none
    int shifted;    // slot with Shift, -1 when not editable
    int controlled; // slot with Ctrl, -1 when not editable
    bool alwaysDisabled = false;
};

std::span<const KeyButton> keyButtons();
const KeyButton* keyButton(int id);

// The slot the button edits in a TXed mode (Keyboard mode: the unshifted slot).
int slotFor(const KeyButton& key, Mode mode);

// Whether the button can be clicked in the mode.
bool editable(const KeyButton& key, Mode mode);

} // namespace telvora::keymap
