// "capfilt" and "termfilt": the capture and display filters as a grid of check cells.
// The grid's behaviour (places, focus, press-then-toggle) is session/filter_grid.h; this
// widget draws it and turns keys and the mouse into its calls. In DialogItems its text is
// one '0' or '1' per entry (session::FilterCellsText).
#pragma once
#include "dialogs/ui/custom_control.h"
#include "session/filter_grid.h"

#include <QWidget>
#include <array>

namespace telvora::session::ui {

class FilterControl : public QWidget, public dialogs::CustomControl {
public:
    FilterControl(FilterKind kind, QWidget* parent);

    QWidget* widget() override { return this; }
    std::string text() const override;
    void setText(std::string_view text) override;

    const FilterGrid& grid() const { return grid_; }
    // The cell under a point of the widget, -1 for none.
    int cellAt(QPoint p) const;
    // Where a cell's check box is drawn; the cell is the box and its label.
    QRect boxRect(int cell) const;
    QRect cellRect(int cell) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    int columnWidth() const;
    int lineHeight() const;
    void changed(const std::string& before);

    std::array<std::uint8_t, kCaptureFilterCells> entries_{};
    FilterGrid grid_;
};

} // namespace telvora::session::ui
