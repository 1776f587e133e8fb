// The display window: paints the screen ring (session colours, underline, double-size
// lines, the caret), scrolls through it (scroll-back while paused), and handles mouse
// selection, double-click sending and the right button. Repaints are limited to the changed
// cells when the view did not move.
#pragma once
#include "terminal/selection.h"
#include "terminal/terminal.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <QTimer>

#include <array>
#include <cstdint>
#include <string>

namespace telvora::terminal::ui {

class ScreenView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ScreenView(Terminal& terminal, QWidget* parent = nullptr);

    void setTerminalFont(const QFont& font);
    const QFont& terminalFont() const { return font_; }
    int characterWidth() const { return cw_; }
    int lineHeight() const { return lh_; }
    void setBlockCursor(bool on);
    void setPaused(bool on);
    bool paused() const { return paused_; }
    void setPlayback(bool on) { playback_ = on; }

    // A receive pass happened: drops the double-click highlight.
    void noteReceived();
    // Once per tick: auto-scrolls a dragged selection, keeps the cursor in view, updates the
    // scroll bars and repaints what changed; true when anything did.
    bool tick();
    // Forces a full repaint at the next tick (new settings, Clear Screen).
    void invalidateAll() { fullRepaint_ = true; }

    int visibleRows() const;
    int visibleColumns() const;
    QSize screenSizeHint() const; // NC columns by 24 rows plus the scroll bar
    QSize sizeHint() const override { return screenSizeHint(); }

    bool hasSelection() const { return !selection().empty() && !dragging_; }
    CellSpan selection() const;
    void clearSelection();
    std::string selectionBytes() const; // the Copy Text block
    int paintCount() const { return paints_; }

signals:
    void sendRequested(const QByteArray& bytes);
    void copyRequested();
    void pasteRequested();
    void rightButtonWithSelection();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct Cell {
        int line;
        int col;
    };
    Screen& screen() { return terminal_.screen(); }
    const Screen& screen() const { return terminal_.screen(); }
    long long absolute(long cell) const;
    long relative(long long abs) const;
    Cell cellAt(QPoint pos) const;
    long cellNumber(Cell c) const;
    void extendSelection(QPoint pos);
    void updateScrollBars();
    bool repaintChanged();
    void paintLine(class QPainter& p, int line, int row, int fromCol, int toCol);
    void paintCaret(class QPainter& p);
    void blink();
    bool drawAscii(class QPainter& p, const std::uint8_t* ch, int from, int to);
    QRect rowsRect(int firstRow, int lastRow) const;
    QRect changedRect(int first, int last, int from, int to) const;
    void sendCursorKeysTo(Cell c);

    Terminal& terminal_;
    QFont font_;
    QFont underlined_;
    // The face's glyphs for printable ASCII, so that runs of it are drawn without laying
    // the text out each time; 0 where the face has no glyph.
    QRawFont raw_;
    std::array<quint32, 95> asciiGlyphs_{};
    int cw_ = 8;
    int lh_ = 16;
    int ascent_ = 12;
    static constexpr int kBlinkMs = 530;
    QTimer blinkTimer_;
    bool blinkOff_ = false;
    bool blockCursor_ = false;
    bool paused_ = false;
    bool playback_ = false;
    bool dragging_ = false;
    long long anchor_ = 0; // absolute cells: line ids that survive the ring dropping lines
    long long current_ = 0;
    long long wordFrom_ = 0; // double-click highlight
    long long wordTo_ = 0;
    bool fullRepaint_ = true;
    int paintedViewTop_ = -1;
    std::uint64_t paintedDropped_ = 0;
    int paintedCursorLine_ = 0;
    int paintedCursorCol_ = 0;
    int paints_ = 0;
    bool adjusting_ = false;
};

} // namespace telvora::terminal::ui
