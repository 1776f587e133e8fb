// The terminal window: display, split-screen typing window, clipboard.
#include "terminal/ui/terminal_widget.h"

#include "terminal/colors.h"
#include "terminal/glyphs.h"
#include "terminal/paste_text.h"
#include "terminal/ui/terminal_font.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace telvora::terminal::ui {

TerminalWidget::TerminalWidget(Terminal& terminal, QWidget* parent)
    : QWidget(parent), terminal_(terminal), view_(new ScreenView(terminal, this)),
      layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(view_, 1);
    setFocusProxy(view_);
    connect(view_, &ScreenView::sendRequested, this, &TerminalWidget::sendRequested);
    connect(view_, &ScreenView::copyRequested, this, &TerminalWidget::copyText);
    connect(view_, &ScreenView::pasteRequested, this, &TerminalWidget::paste);
    connect(view_, &ScreenView::rightButtonWithSelection, this,
            &TerminalWidget::rightButtonWithSelection);
    // Until a session sets its own, the desktop's fixed font at its size: 80 columns of it
    // fit the first window without scroll bars.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    view_->setTerminalFont(terminalFont(fixed.family(), QFontInfo(fixed).pixelSize()));
    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { repaintNow(true); });
}

void TerminalWidget::applyDisplaySettings(const QString& face, int pixelHeight, bool block) {
    view_->setTerminalFont(terminalFont(face, pixelHeight));
    view_->setBlockCursor(block);
    view_->invalidateAll();
    if (split_) styleSplitEditor();
}

void TerminalWidget::setPlayback(bool on) {
    playback_ = on;
    view_->setPlayback(on);
}

void TerminalWidget::setAutoTick(bool on) {
    if (!on) {
        delete autoTick_;
        autoTick_ = nullptr;
        return;
    }
    if (autoTick_) return;
    autoTick_ = new QTimer(this);
    connect(autoTick_, &QTimer::timeout, this, &TerminalWidget::tick);
    autoTick_->start(55);
}

void TerminalWidget::tick() {
    view_->tick();
}

void TerminalWidget::noteReceived() {
    view_->noteReceived();
    if (frameTimer_.isActive()) return;
    if (!clock_.isValid()) clock_.start();
    const int wait = pacer_.delay(clock_.elapsed());
    if (wait == 0)
        repaintNow(false);
    else
        frameTimer_.start(wait);
}

// Only a pass that painted opens a frame: a key that echoes nothing locally must not hold
// back the host's echo arriving a moment later.
void TerminalWidget::repaintNow(bool waited) {
    if (view_->tick()) pacer_.painted(clock_.elapsed(), waited);
}

// --- Clipboard -------------------------------------------------------------------------------

void TerminalWidget::copyText() {
    if (!view_->hasSelection()) return;
    std::string bytes = view_->selectionBytes();
    // The desktop's clipboard holds Unicode text with "\n" line ends.
    QString text;
    const bool vt102 = terminal_.settings().emulation == Emulation::Vt102;
    if (terminal_.screen().unicode()) { // the selection is UTF-8 already
        text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        bytes.clear();
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (b == '\n') {
            text += QLatin1Char('\n');
            continue;
        }
        char32_t g = screenGlyph(b, vt102);
        text += QString::fromUcs4(&g, 1);
    }
    QApplication::clipboard()->setText(text);
    view_->clearSelection();
}

void TerminalWidget::paste() {
    pasteText(QApplication::clipboard()->text());
}

// Text from the desktop as the session sends it: UTF-8, or the PC's bytes.
std::string TerminalWidget::lineBytes(const QString& text) const {
    const auto ucs4 = text.toUcs4();
    return textBytes({reinterpret_cast<const char32_t*>(ucs4.data()), std::size_t(ucs4.size())},
                     terminal_.settings().utf8Active());
}

void TerminalWidget::pasteText(const QString& text) {
    if (!online_ || playback_ || text.isEmpty()) return;
    const std::string line = withCrLf(lineBytes(text));
    emit sendRequested(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
}

void TerminalWidget::rightButtonWithSelection() {
    copyText();
    if (!playback_) paste();
    if (view_->paused()) emit pauseReleaseRequested();
}

void TerminalWidget::clearScreen() {
    terminal_.resetScreen();
    view_->clearSelection();
    view_->invalidateAll();
    view_->tick();
}

// --- Split screen ----------------------------------------------------------------------------

void TerminalWidget::setSplitScreen(bool on) {
    if (on == splitScreen()) return;
    if (!on) {
        removeSplitEditor();
        view_->setFocus();
        return;
    }
    split_ = new QPlainTextEdit(this);
    styleSplitEditor();
    split_->setLineWrapMode(QPlainTextEdit::NoWrap);
    split_->installEventFilter(this);
    layout_->addWidget(split_, 1); // the display keeps the upper half
    split_->setFocus();
}

TerminalWidget::~TerminalWidget() {
    removeSplitEditor();
}

void TerminalWidget::removeSplitEditor() {
    QPlainTextEdit* editor = split_;
    split_ = nullptr;
    if (!editor) return;
    editor->removeEventFilter(this);
    delete editor;
}

// The typing window takes the display's font and its character and screen colours.
void TerminalWidget::styleSplitEditor() {
    split_->setFont(view_->terminalFont());
    const TerminalSettings& set = terminal_.settings();
    CellStyle st = cellStyle(terminal_.screen().defaultAttribute(), set.emulation, set.colors);
    QPalette pal = split_->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(static_cast<QRgb>(0xFF000000u | st.background)));
    pal.setColor(QPalette::Text, QColor::fromRgb(static_cast<QRgb>(0xFF000000u | st.foreground)));
    split_->setPalette(pal);
}

bool TerminalWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == split_ && event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) sendSplitLine();
    }
    return QWidget::eventFilter(watched, event);
}

// Enter was released: the line before the caret's line goes to the host with CR LF.
void TerminalWidget::sendSplitLine() {
    QTextBlock line = split_->textCursor().block().previous();
    if (!line.isValid()) return;
    const std::string bytes = lineBytes(line.text());
    emit sendRequested(QByteArray(bytes.data(), qsizetype(bytes.size())) + "\r\n");
}

} // namespace telvora::terminal::ui
