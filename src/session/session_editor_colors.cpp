// The Display page's colours: the palette row shown, the selected colour and the four
// attributes that take it.
#include "session/session_editor.h"
#include "session/session_limits.h"

#include <algorithm>
#include <cstdio>

namespace telvora::session {
namespace ids = editor_ids;
using dialogs::DialogItems;

// PaletteState tracks the palette row shown and the selected colour, and SessionEditor binds that
// selection to whichever of the four colour attributes is checked. Switching attributes writes the
// selection back into the attribute being left before it loads the new one's colour. showColors
// must run first, and showPaletteRow redraws after any change of row or selection.
void PaletteState::setCount(int n) {
    count = std::clamp(n, 1, kMaxColorIndex + 1);
    perRow = count < 9 ? count : 8;
    selectWithRow(selected);
}

// Rows start at multiples of perRow, but a last partial row is pulled back so it ends at count.
// Example: count 12, perRow 8, s 10 gives first 8, and since 8+8 > 12 first moves to 4.
void PaletteState::selectWithRow(int s) {
    selected = std::clamp(s, 0, count - 1);
    first = perRow * (selected / perRow);
    if (first + perRow > count) first = std::max(0, count - perRow);
}

// Advances only if a full row fits beyond the next one: with count 16 the row moves from 0 to 8,
// and with count 12 it stays at 0.
void PaletteState::next() {
    if (first + perRow <= count - perRow) first += perRow;
    selected = first;
}

void PaletteState::previous() {
    if (first >= perRow) first -= perRow;
    selected = first;
}

// Right and left wrap within the shown row.
void PaletteState::right() {
    selected = selected + 1 >= first + perRow ? first : selected + 1;
}

void PaletteState::left() {
    selected = selected <= first ? first + perRow - 1 : selected - 1;
}

namespace {

bool AnsiLike(int emulation) {
    return emulation == 0 || emulation == 1;
} // Ansi, Ansi-BBS
constexpr int kVt102 = 4;

std::int16_t& AttributeField(SessionRecord& r, int id) {
    switch (id) {
    case ids::ColorChar: return r.colorChar;
    case ids::ColorScreen: return r.colorScreen;
    case ids::ColorBlink: return r.colorBlink;
    default: return r.colorBold;
    }
}

} // namespace

int SessionEditor::checkedAttribute(DialogItems& d) const {
    for (int id : {ids::ColorChar, ids::ColorScreen, ids::ColorBlink})
        if (d.checked(id)) return id;
    return ids::ColorBold;
}

// ANSI-like emulations take Blink, and take Bold only with at most 15 colours. Other emulations
// take Char and Screen, and take Blink and Bold only under VT102.
void SessionEditor::enableAttributes(DialogItems& d) {
    const int e = Emulation(edit_);
    const bool ansi = AnsiLike(e);
    d.setEnabled(ids::ColorChar, !ansi);
    d.setEnabled(ids::ColorScreen, !ansi);
    d.setEnabled(ids::ColorBlink, ansi || e == kVt102);
    d.setEnabled(ids::ColorBold, ansi ? palette_.count <= 15 : e == kVt102);
    d.setEnabled(ids::PalettePrev, palette_.count > 8);
    d.setEnabled(ids::PaletteNext, palette_.count > 8);
}

void SessionEditor::attributeChosen(DialogItems& d, int id) {
    // The selection belongs to the attribute being left, so it is stored before attribute_
    // changes. The radio loop needs the ids to be consecutive.
    AttributeField(edit_, attribute_) = static_cast<std::int16_t>(palette_.selected);
    for (int a = ids::ColorChar; a <= ids::ColorBold; ++a)
        d.setChecked(a, a == id);
    attribute_ = id;
    palette_.selectWithRow(AttributeField(edit_, id));
    showPaletteRow(d);
}

// The colour control shows one row of the palette; its selection counts from the row's
// first colour.
void SessionEditor::showPaletteRow(DialogItems& d) {
    std::vector<std::string> row;
    for (int i = palette_.first; i < palette_.first + palette_.perRow && i < palette_.count; ++i) {
        const std::uint32_t rgb =
            i < static_cast<int>(services_.colors.size()) ? services_.colors[i] : 0x808080;
        char name[8];
        // Masking to 24 bits keeps the text within name[8]: '#', six digits and the terminator.
        std::snprintf(name, sizeof name, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
        row.push_back(name);
    }
    d.setListItems(ids::ColorControl, row);
    d.setSelection(ids::ColorControl, palette_.selected - palette_.first);
}

void SessionEditor::colorPicked(DialogItems& d) {
    const int at = d.selection(ids::ColorControl);
    if (at < 0 || at >= palette_.perRow) return;
    palette_.selected = std::min(palette_.first + at, palette_.count - 1);
}

// Opening: colours saved for another colour count, or outside the table, are replaced
// by the standard choice, and the attribute the emulation uses is the one shown.
void SessionEditor::showColors(DialogItems& d) {
    palette_.setCount(services_.colorCount);
    AdaptColorsToDisplay(edit_, palette_.count);
    attribute_ = AnsiLike(Emulation(edit_)) ? ids::ColorBlink : ids::ColorChar;
    for (int a = ids::ColorChar; a <= ids::ColorBold; ++a)
        d.setChecked(a, a == attribute_);
    palette_.selectWithRow(AttributeField(edit_, attribute_));
    showPaletteRow(d);
    enableAttributes(d);
}

} // namespace telvora::session
