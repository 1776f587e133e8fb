/*
 * Holds the state of a grid of check cells laid over a byte array the caller owns, one cell per
 * entry, with nonzero meaning checked. The input methods move focused_ and pressed_. A cell
 * toggles only when the press and the release happen on the same cell, so toggle is reached only
 * through spaceUp and mouseUp. tab hands the focus to a neighbouring control id when it runs off
 * the grid. FilterCellsText and ReadFilterCellsText carry the same array as '0'/'1' text.
 */
#include "session/filter_grid.h"

#include "base/string_table.h"
#include "session/modem_presets.h"
#include "session/session_editor.h"

#include <algorithm>

namespace telvora::session {

const std::vector<std::string>& FilterCodeLabels() {
    // Built once on first use and padded to 34 entries, so every cell index below count_ has a
    // label.
    static const std::vector<std::string> labels = [] {
        auto l = SplitCommaList(base::str(kCodeLabelsText));
        l.resize(kCaptureFilterCells); // a short table shows blank labels, never reads past
        return l;
    }();
    return labels;
}

// count_ is clamped to the span's size, so a short array gives fewer cells instead of writes past
// its end.
FilterGrid::FilterGrid(FilterKind kind, std::span<std::uint8_t> entries)
    : kind_(kind), entries_(entries),
      count_(std::min<int>(kind == FilterKind::Capture ? kCaptureFilterCells : kDisplayFilterCells,
                           static_cast<int>(entries.size()))) {}

CellPlace FilterGrid::place(int cell) const {
    if (kind_ == FilterKind::Display) return {1 + 7 * (cell / 4), cell % 4 + 1};
    if (cell == 32) return {7, 9};
    if (cell == 33) return {27, 9};
    return {7 + 10 * (cell / 8), cell % 8 + 1};
}

const std::string& FilterGrid::label(int cell) const {
    static const std::string none;
    return cell >= 0 && cell < count_ ? FilterCodeLabels()[cell] : none;
}

std::string FilterGrid::title() const {
    return kind_ == FilterKind::Capture ? "Remove the following codes before capturing:"
                                        : "Discard Before Display";
}

bool FilterGrid::checked(int cell) const {
    return cell >= 0 && cell < count_ && entries_[cell] != 0;
}

void FilterGrid::focusIn() {
    if (focused_ < 0 && count_ > 0) focused_ = 0;
}

void FilterGrid::focusOut() {
    focused_ = -1;
    pressed_ = -1;
}

// Tab forward visits every cell and then leaves to Files. Shift-Tab steps back only in the capture
// grid; the display grid leaves at once to Answerback.
int FilterGrid::tab(bool shift) {
    pressed_ = -1;
    if (!shift) {
        if (focused_ + 1 < count_) {
            ++focused_;
            return 0;
        }
        focusOut();
        return editor_ids::Files;
    }
    if (kind_ == FilterKind::Capture && focused_ > 0) {
        --focused_;
        return 0;
    }
    focusOut();
    return kind_ == FilterKind::Capture ? editor_ids::ModemList : editor_ids::Answerback;
}

void FilterGrid::spaceDown() {
    pressed_ = focused_;
}

void FilterGrid::spaceUp() {
    // The release toggles only if the focus has not moved since the press, because pressed_ must
    // still equal focused_.
    if (pressed_ >= 0 && pressed_ == focused_) toggle(pressed_);
    pressed_ = -1;
}

void FilterGrid::mouseDown(int cell) {
    if (cell < 0 || cell >= count_) return;
    focused_ = cell;
    pressed_ = cell;
}

// Released off the pressed cell: the entry stays as it was.
void FilterGrid::mouseUp(int cell) {
    if (pressed_ >= 0 && cell == pressed_) toggle(cell);
    pressed_ = -1;
}

void FilterGrid::toggle(int cell) {
    if (cell >= 0 && cell < count_) entries_[cell] = entries_[cell] ? 0 : 1;
}

std::string FilterCellsText(std::span<const std::uint8_t> entries) {
    std::string text;
    for (auto e : entries)
        text.push_back(e ? '1' : '0');
    return text;
}

bool ReadFilterCellsText(std::string_view text, std::span<std::uint8_t> entries) {
    if (text.size() != entries.size() || text.find_first_not_of("01") != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = text[i] == '1' ? 1 : 0;
    return true;
}

} // namespace telvora::session
