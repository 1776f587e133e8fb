// The behaviour of the two filter controls ("capfilt" edits captureFilter, "termfilt"
// edits displayFilter): where each check cell stands, which cell has the focus, and the
// press-then-toggle rule of the space bar and the mouse. The Qt control only draws it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::session {

enum class FilterKind { Capture, Display };

inline constexpr int kCaptureFilterCells = 34; // codes 0..31, "Bit Eight", "ANSII Escapes"
inline constexpr int kDisplayFilterCells = 32;
inline constexpr int kCodeLabelsText = 1045;

// A cell's picture position in character widths and text lines (line 0 is the title).
struct CellPlace {
    int column = 0;
    int line = 0;
};

class FilterGrid {
public:
    // entries is the record's array; it must hold at least the kind's cell count.
    FilterGrid(FilterKind kind, std::span<std::uint8_t> entries);

    int cellCount() const { return count_; }
    CellPlace place(int cell) const;
    const std::string& label(int cell) const;
    std::string title() const;

    bool checked(int cell) const;
    bool pressed(int cell) const { return cell == pressed_; }
    int focused() const { return focused_; }

    void focusIn();
    void focusOut();
    // Tab (shift: backwards): the control id the focus leaves to, or 0 when it moved to
    // another cell.
    int tab(bool shift);
    void spaceDown();
    void spaceUp();
    // cell is the cell under the pointer, -1 for none.
    void mouseDown(int cell);
    void mouseUp(int cell);

private:
    void toggle(int cell);

    FilterKind kind_;
    std::span<std::uint8_t> entries_;
    int count_;
    int focused_ = -1;
    int pressed_ = -1;
};

// A filter as the text its control holds in DialogItems: one '0' or '1' per entry.
std::string FilterCellsText(std::span<const std::uint8_t> entries);
// Reads that text back into entries; false (entries untouched) unless it holds exactly
// one '0' or '1' per entry.
bool ReadFilterCellsText(std::string_view text, std::span<std::uint8_t> entries);

// The 34 labels of string 1045: caret names of codes 0..31, "Bit Eight", "ANSII Escapes".
const std::vector<std::string>& FilterCodeLabels();

} // namespace telvora::session
