// The terminal window as the main window uses it: the display (ScreenView) over an
// optional split-screen typing window, with Copy Text, Paste, Clear Screen and Auto Size.
//
// Use:
//   Terminal terminal(settings);              // core, owned by the caller
//   TerminalWidget w(terminal);
//   w.applyDisplaySettings(face, height, blockCursor);  // after applySettings/startSession
//   connect(&w, &TerminalWidget::sendRequested, ...);   // bytes for the line (non-blocking)
//   w.setPort(port);      // when the line opens; setPort(nullptr) when it closes
//   w.tick();             // from the 55 ms timer: coalesced repaint, paste, auto-scroll
//                         // (or w.setAutoTick(true) to let the widget time itself)
//   w.noteReceived();     // after bytes went through the receive path
#pragma once
#include "platform/serial_port.h"
#include "terminal/paste_sender.h"
#include "terminal/terminal.h"
#include "terminal/ui/screen_view.h"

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
    // The open line, for Paste; nullptr when it closes (a running paste stops).
    void setPort(platform::SerialPort* port);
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
    void noteReceived() { view_->noteReceived(); }

    void copyText();
    void paste();
    void pasteText(const QString& text);
    bool pasteActive() const { return paste_.active(); }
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
    void styleSplitEditor();
    void removeSplitEditor();

    Terminal& terminal_;
    ScreenView* view_;
    QPointer<QPlainTextEdit> split_;
    QVBoxLayout* layout_;
    platform::SerialPort* port_ = nullptr;
    PasteSender paste_;
    QTimer* autoTick_ = nullptr;
    bool playback_ = false;
};

} // namespace telvora::terminal::ui
