// The editor's client area: the dialog frame with its items drawn as real controls, the
// selection handles and the dotted outline of a drag. Mouse and keys select, place, move,
// size, copy and delete in dialog units; every change goes out through edited() with the
// design as it was before, for the clean flag and undo.
#pragma once
#include "dialogs/dialog_design.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace telvora::dlgedit {

class SelectionOverlay;

// What is selected: the frame, an item by its index in the list, or nothing.
inline constexpr int kSelectFrame = -1;
inline constexpr int kSelectNone = -2;

class DesignView : public QWidget {
    Q_OBJECT
public:
    explicit DesignView(QWidget* parent = nullptr);

    const dialogs::DialogDesign& design() const { return design_; }
    // Shows a design without counting it as an edit (New, Open, Paste, Undo).
    void setDesign(const dialogs::DialogDesign& design);
    int selected() const { return selected_; }
    void select(int which);

    // The next click inside the frame places an item of this kind.
    void startPlacing(dialogs::ItemKind kind);
    bool placing() const { return placing_.has_value(); }

    // Dialog units to pixels and back (halves round up), from the dialog font as the
    // dialog builder measures it.
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    int toUnitsX(int pixels) const;
    int toUnitsY(int pixels) const;

    // Where things are, in this widget's coordinates.
    QRect frameRect() const;
    QRect clientRect() const;
    QRect itemRect(int index) const;
    QRect selectedRect() const;
    // The widget that shows item index (for tests and screenshots).
    QWidget* itemWidget(int index) const;

    // The frame of a new design: a quarter of the area across, an eighth down, half its size.
    dialogs::DesignFrame newFrame() const;

signals:
    void edited(const dialogs::DialogDesign& before);
    void selectionChanged();
    void optionsRequested(int which);
    void refused(const QString& message);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab selects the next item

private:
    enum class Edge { None, Left, Right, Top, Bottom };
    friend class SelectionOverlay;

    void rebuild();
    void change(const dialogs::DialogDesign& next);
    int hit(QPoint p) const;
    Edge handleAt(QPoint p) const;
    std::vector<QRect> handles(const QRect& r) const;
    void place(QPoint p);
    void finishDrag(QPoint p, bool copy);
    bool roomFor(dialogs::ItemKind kind);
    void moveSelected(int du, int dv);
    void sizeSelected(int du, int dv);
    void moveEdge(Edge edge, int by);
    void clampIntoFrame(dialogs::DesignItem& it) const;
    int titleHeight() const;

    dialogs::DialogDesign design_;
    int selected_ = kSelectNone;
    std::optional<dialogs::ItemKind> placing_;
    double unitX_ = 1.5, unitY_ = 1.75;

    QWidget* frame_ = nullptr;
    QWidget* client_ = nullptr;
    std::vector<QWidget*> items_;
    SelectionOverlay* overlay_ = nullptr;

    // A drag in progress: what is dragged, from where, and the outline it shows now.
    bool pressed_ = false, dragging_ = false;
    Edge edge_ = Edge::None;
    QPoint pressAt_;
    QRect startRect_, outline_;
};

} // namespace telvora::dlgedit
