// "color": one row of the palette as coloured cells. Its list items in DialogItems are
// the row's colours ("#rrggbb"), its selection the chosen cell. The arrow keys move the
// choice and wrap inside the row; the mouse chooses a cell when the button is released
// over the cell it was pressed on, and released anywhere else changes nothing.
#pragma once
#include "dialogs/ui/custom_control.h"

#include <QColor>
#include <QWidget>
#include <vector>

namespace telvora::session::ui {

class ColorControl : public QWidget, public dialogs::CustomControl {
public:
    explicit ColorControl(QWidget* parent);

    QWidget* widget() override { return this; }
    std::vector<std::string> listItems() const override;
    void setListItems(const std::vector<std::string>& items) override;
    int selection() const override { return selected_; }
    void setSelection(int index) override;

    int cellAt(QPoint p) const;
    QRect cellRect(int cell) const;
    int pressed() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void choose(int cell);

    std::vector<QColor> colors_;
    int selected_ = -1;
    int pressed_ = -1;
};

} // namespace telvora::session::ui
