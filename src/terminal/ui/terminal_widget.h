// The terminal window as the main window uses it: the display (ScreenView) over an
// optional split-screen typing window, with Copy Text, Paste, Clear Screen and Auto Size.
//
// Use:
//   Terminal terminal(settings);              // core, owned by the caller
//   TerminalWidget w(terminal);
//   w.applyDisplaySettings(face, height, blockCursor);  // after applySettings/startSession
//   connect(&w, &TerminalWidget::sendRequested, ...);   // bytes for the line (typed,
//                                                       // pasted, double-clicked)
//   w.setOnline(true);    // when the line opens (Paste sends only then)
//   w.tick();             // from the 55 ms timer: auto-scroll while selecting
//                         // (or w.setAutoTick(true) to let the widget time itself)
//   w.noteReceived();     // after bytes went through the receive path: the changed
//                         // lines are painted at once, at most once per display frame
#pragma once
#include "terminal/frame_pacer.h"
#include "terminal/terminal.h"
#include "terminal/ui/screen_view.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QVBoxLayout;

namespace telvora::terminal::ui {

class TerminalWidget : public QWidget {
    Q_OBJECT
public:
    explicit TerminalWidget(Terminal& terminal, QWidget* parent = nullptr);
    ~TerminalWidget() override;

    // Font (falls back to DejaVu Sans Mono) and caret shape; repaints with the terminal's
    // current colours and emulation.
    void applyDisplaySettings(const QString& fontFace, int fontPixelHeight, bool blockCursor);
    // The line is open: Paste sends. (What waits to be sent goes with the line's sender.)
    void setOnline(bool on) { online_ = on; }
    void setPaused(bool on) { view_->setPaused(on); }
    bool paused() const { return view_->paused(); }
    void setPlayback(bool on);
    void setSplitScreen(bool on);
    bool splitScreen() const { return split_ != nullptr; }
    // The display size for NC columns by 24 rows (the main window adds its bars).
    QSize autoSize() const { return view_->screenSizeHint(); }

    void tick();
    // Runs tick() from a 55 ms timer of the widget's own, for owners without a tick.
    void setAutoTick(bool on);
    // Bytes reached the screen: painted now or at the next frame (FramePacer).
    void noteReceived();

    void copyText();
    void paste();
    void pasteText(const QString& text);
    void clearScreen();
    bool hasSelection() const { return view_->hasSelection(); }

    ScreenView* view() { return view_; }
    QPlainTextEdit* splitEditor() { return split_; }

signals:
    void sendRequested(const QByteArray& bytes);
    void pauseReleaseRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rightButtonWithSelection();
    void sendSplitLine();
    std::string lineBytes(const QString& text) const;
    void styleSplitEditor();
    void removeSplitEditor();
    void repaintNow(bool waited);

    Terminal& terminal_;
    ScreenView* view_;
    QPointer<QPlainTextEdit> split_;
    QVBoxLayout* layout_;
    bool online_ = false;
    QTimer* autoTick_ = nullptr;
    QTimer frameTimer_;
    QElapsedTimer clock_;
    FramePacer pacer_;
    bool playback_ = false;
};

} // namespace telvora::terminal::ui
