// The display window under the offscreen platform: coalesced repaints, mouse selection and
// Copy Text, double-click sending, paste, split screen, scroll-back while
// paused, the font fallback and line servicing from a pty's descriptor.
#include "fake_port.h"

#include "comm/line_sender.h"
#include "comm/receive_service.h"
#include "comm/ui/line_watcher.h"
#include "platform/pty_pair.h"
#include "terminal/receive_feed.h"
#include "terminal/ui/terminal_font.h"
#include "terminal/ui/terminal_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <poll.h>

#include <unistd.h>

// LeakSanitizer: fontconfig keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this string at start-up; each line is one suppression rule, and this one
    // matches any leak whose stack passes through the fontconfig library.
    return "leak:libfontconfig\n";
}

namespace telvora::test {
namespace {

using namespace telvora::terminal;
using terminal::ui::TerminalWidget;

// These live at namespace scope because QApplication keeps references to argc and argv for its
// whole life, so locals in SetUpTestSuite would dangle once it returned.
int argc = 1;
char arg0[] = "terminal_widget_test";
char* argv[] = {arg0, nullptr};

class Widget : public ::testing::Test {
protected:
    // Qt allows one application object per process, so it is created only if none exists and is
    // never deleted; the plain tests below use the same check.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // Each test gets a fresh terminal and widget sized to autoSize(); showing the widget and
    // running a tick between two event passes finishes the first paint before any test counts
    // paints or grabs pixels.
    void SetUp() override {
        settings.scrollPages = 1;
        terminal = std::make_unique<Terminal>(settings);
        widget = std::make_unique<TerminalWidget>(*terminal);
        widget->resize(widget->autoSize());
        widget->show();
        QApplication::processEvents();
        widget->tick();
        QApplication::processEvents();
    }
    // Gives a pixel one pixel in from the cell's left edge and halfway down its line, so rounding
    // never lands in a neighbouring cell; with an 8-pixel character width and 16-pixel line
    // height, row 1 col 6 gives (49, 24).
    QPoint cellPoint(int row, int col) {
        auto* v = widget->view();
        return {col * v->characterWidth() + 1, row * v->lineHeight() + v->lineHeight() / 2};
    }
    // The tick is where the widget decides whether to repaint, so data written without a settle is
    // not yet on screen.
    void settle() {
        widget->tick();
        QApplication::processEvents();
    }
    TerminalSettings settings;
    // Declared before the widget so it is destroyed after it, since the widget is built on a
    // reference to this terminal.
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<TerminalWidget> widget;
};

// 200 writes between ticks cause no paint, one tick paints once, and a tick with nothing changed
// paints nothing.
TEST_F(Widget, RepaintsAtMostOncePerTick) {
    int before = widget->view()->paintCount();
    for (int i = 0; i < 200; ++i) {
        terminal->write("some text\r\n");
        QApplication::processEvents(); // data arrives between ticks: nothing is painted
    }
    EXPECT_EQ(widget->view()->paintCount(), before);
    settle();
    EXPECT_EQ(widget->view()->paintCount(), before + 1);
    settle(); // nothing changed: no paint
    EXPECT_EQ(widget->view()->paintCount(), before + 1);
}

// A key that echoes nothing locally still ends a receive pass; the host's echo a moment
// later must not wait for a frame that painted nothing.
TEST_F(Widget, AnEchoIsPaintedAtOnceAndTheNextChangeIsNotLost) {
    auto* view = widget->view();
    const int before = view->paintCount();
    widget->noteReceived();
    QApplication::processEvents();
    EXPECT_EQ(view->paintCount(), before);
    terminal->write("a");
    widget->noteReceived();
    QApplication::processEvents();
    EXPECT_EQ(view->paintCount(), before + 1);
    terminal->write("b"); // within the frame or after it: painted either way
    widget->noteReceived();
    QElapsedTimer waited;
    waited.start();
    // Waits for the second paint for up to 5 seconds, blocking 50 ms at a time, instead of for a
    // fixed number of event passes.
    while (view->paintCount() < before + 2 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(view->paintCount(), before + 2);
}

// Echoes repaint only the cells they changed: after every step the window's pixels, painted
// piece by piece, must equal a repaint of the whole view.
TEST_F(Widget, PaintingOnlyTheChangedCellsLeavesNothingStale) {
    struct Steps {
        Emulation emulation;
        std::vector<std::string> writes;
    };
    // Each emulation's writes run in order on one reset screen, so every step repaints over what
    // the steps before it drew.
    const std::vector<Steps> table = {
        {Emulation::Ansi,
         {"hello", "\b", "\b\bX", "\x1b[K", "\r\nsecond line", "\x1b[1;3H", "zz",
          "\x1b[4munder\x1b[0m", "\x1b[5;75Hwrapping past the end", "\x1b[2;1H\x1b[2P", "\x1b[1K",
          "\x1b[3;1H\x1b[L", std::string(30, '\n') + "scrolled"}},
        {Emulation::Vt102,
         {"abc", "\x1b#6wide", "\r\n\x1b#3tall\r\n\x1b#4tall", "\x1b[1;2Hq", "\x1b[4hI\x1b[4l",
          "\x1b[3;1H\x1b#5narrow again", "\x1b[2;3H\x1b[1@"}},
    };
    auto* vp = widget->view()->viewport();
    widget->view()->setFocus();
    for (const Steps& steps : table) {
        settings.emulation = steps.emulation;
        // Reset and invalidate before the first step so the screen starts blank and nothing the
        // previous emulation drew is left on it.
        terminal->applySettings(settings);
        terminal->resetScreen();
        widget->view()->invalidateAll();
        settle();
        for (const std::string& w : steps.writes) {
            terminal->write(w);
            settle();
            // grabWindow reads what the window actually shows after the partial repaints, while
            // the viewport's own grab renders it whole again; the viewport's origin in window
            // coordinates crops the first to the second, and both go to RGB32 so the pixel format
            // cannot cause a mismatch.
            const QPoint at = vp->mapTo(widget.get(), QPoint(0, 0));
            const QImage painted = QGuiApplication::primaryScreen()
                                       ->grabWindow(widget->winId())
                                       .toImage()
                                       .copy(QRect(at, vp->size()))
                                       .convertToFormat(QImage::Format_RGB32);
            const QImage whole = vp->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(painted.size(), whole.size());
            EXPECT_TRUE(painted == whole) << "stale pixels after " << testing::PrintToString(w);
        }
    }
}

// "first " is six cells, so the drag starts on "line" at row 0 col 6 and ends before col 6 of row
// 1; the copy keeps row 0's 70 blank cells through column 79, ends each line with a newline, and
// then clears the selection.
TEST_F(Widget, DragSelectsAndCopyTextFillsTheClipboard) {
    terminal->write("first line\r\nsecond line");
    settle();
    auto* vp = widget->view()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, cellPoint(0, 6));
    QTest::mouseMove(vp, cellPoint(1, 6));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cellPoint(1, 6));
    ASSERT_TRUE(widget->hasSelection());
    widget->copyText();
    EXPECT_EQ(QApplication::clipboard()->text(), QString("line") + QString(70, ' ') + "\nsecond\n");
    EXPECT_FALSE(widget->hasSelection());
}

// Column 9 is the 'd' of "dir.txt" in the first row ("files in " is nine cells) and the '2' in the
// second, so word mode sends "dir.txt\r" and one-character mode sends "2\r".
TEST_F(Widget, DoubleClickSendsTheWordOrCharacterAndCr) {
    struct Row {
        bool oneChar;
        const char* screen;
        const char* sent;
    };
    for (Row r : {Row{false, "files in dir.txt here", "dir.txt\r"},
                  Row{true, "1) Mail  2) Files", "2\r"}}) {
        settings.oneCharDoubleClick = r.oneChar;
        terminal->applySettings(settings);
        terminal->resetScreen();
        terminal->write(r.screen);
        settle();
        QSignalSpy sent(widget.get(), &TerminalWidget::sendRequested);
        QTest::mouseDClick(widget->view()->viewport(), Qt::LeftButton, {}, cellPoint(0, 9));
        ASSERT_EQ(sent.count(), 1) << r.screen;
        EXPECT_EQ(sent.at(0).at(0).toByteArray(), QByteArray(r.sent));
    }
}

// Offline, a paste sends nothing; online, each LF becomes CR LF and the whole text goes out in one
// sendRequested signal.
TEST_F(Widget, PasteSendsCrLfLinesOnlyWhileOnline) {
    QSignalSpy sent(widget.get(), &TerminalWidget::sendRequested);
    widget->pasteText("dir\nexit");
    EXPECT_EQ(sent.count(), 0); // no line open
    widget->setOnline(true);
    widget->pasteText("dir\nexit");
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toByteArray(), QByteArray("dir\r\nexit"));
}

// A UTF-8 session: its characters drawn (é as the PC's é is, 中 as a glyph, not the "?" of
// the byte plane), copied as Unicode and pasted as UTF-8.
TEST_F(Widget, AUtf8SessionDrawsCopiesAndPastesUnicode) {
    auto* v = widget->view();
    // Grabs row 0 from column `from` up to, not including, column `to`, after a settle so the
    // latest writes are drawn.
    auto cells = [&](int from, int to) {
        settle();
        return v->viewport()
            ->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(from * v->characterWidth(), 0, (to - from) * v->characterWidth(),
                  v->lineHeight());
    };
    settings.emulation = Emulation::Vt102;
    terminal->applySettings(settings);
    terminal->resetScreen();
    terminal->write("\x82? "); // the PC's e acute, a question mark, a blank
    const QImage pcE = cells(0, 1), question = cells(1, 2), blank = cells(2, 3);
    settings.utf8 = true;
    terminal->applySettings(settings);
    terminal->resetScreen();
    // The two-byte é fills column 0, the three-byte 中 columns 1 and 2, and '.' column 3; the left
    // half of 中 must differ from both the "?" and the blank drawn in byte mode.
    terminal->write("\xc3\xa9\xe4\xb8\xad.");
    EXPECT_EQ(cells(0, 1), pcE);
    const QImage wide = cells(1, 3);
    EXPECT_NE(wide.copy(0, 0, v->characterWidth(), v->lineHeight()), question);
    EXPECT_NE(wide.copy(0, 0, v->characterWidth(), v->lineHeight()), blank);

    auto* vp = v->viewport();
    // Dragging from col 0 to col 4 covers all three characters, and the copy gives 中 once even
    // though it spans two cells.
    QTest::mousePress(vp, Qt::LeftButton, {}, cellPoint(0, 0));
    QTest::mouseMove(vp, cellPoint(0, 4));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cellPoint(0, 4));
    widget->copyText();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("\u00e9\u4e2d."));

    QSignalSpy sent(widget.get(), &TerminalWidget::sendRequested);
    widget->setOnline(true);
    widget->pasteText(QString::fromUtf8("\u00e9\u4e2d\n"));
    ASSERT_EQ(sent.count(), 1);
    // Pasted Unicode goes out as its UTF-8 bytes, with the newline turned into CR LF as in byte
    // mode.
    EXPECT_EQ(sent.at(0).at(0).toByteArray(), QByteArray("\xc3\xa9\xe4\xb8\xad\r\n"));
}

TEST_F(Widget, SplitScreenSendsTheLineOnEnter) {
    // The split editor sends its line, with CR LF added, when Return is pressed.
    widget->setSplitScreen(true);
    ASSERT_TRUE(widget->splitScreen());
    QSignalSpy sent(widget.get(), &TerminalWidget::sendRequested);
    QTest::keyClicks(widget->splitEditor(), "dir *.zip");
    QTest::keyClick(widget->splitEditor(), Qt::Key_Return);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toByteArray(), QByteArray("dir *.zip\r\n"));
    widget->setSplitScreen(false);
    EXPECT_FALSE(widget->splitScreen());
}

TEST_F(Widget, ScrollBackWhilePaused) {
    for (int i = 0; i < 60; ++i)
        terminal->write("line " + std::to_string(i) + "\r\n");
    settle();
    EXPECT_EQ(terminal->screen().viewTop(), terminal->screen().screenTop());
    widget->setPaused(true);
    widget->view()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(terminal->screen().viewTop(), 0);
    terminal->write("more\r\n");
    settle();
    EXPECT_EQ(terminal->screen().viewTop(), 0); // paused: the view stays
    widget->setPaused(false);
    settle();
    EXPECT_EQ(terminal->screen().viewTop(), terminal->screen().screenTop());
}

// Each mouse move above the window scrolls back one line, so two moves give top - 2; selection
// offsets count line * 80 + column, so the selection runs from column 0 of line top - 2 to the
// press at row 2 col 3, which is (top + 2) * 80 + 3.
TEST_F(Widget, DraggingAboveTheWindowScrollsBackAndExtendsTheSelection) {
    for (int i = 0; i < 40; ++i)
        terminal->write("line " + std::to_string(i) + "\r\n");
    settle();
    widget->setPaused(true);
    int top = terminal->screen().viewTop();
    auto* vp = widget->view()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, cellPoint(2, 3));
    QTest::mouseMove(vp, QPoint(5, -10)); // above the window
    QTest::mouseMove(vp, QPoint(5, -12));
    EXPECT_EQ(terminal->screen().viewTop(), top - 2);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(5, -12));
    CellSpan sel = widget->view()->selection();
    EXPECT_EQ(sel.from, static_cast<long>(top - 2) * 80); // the start of the line above
    EXPECT_EQ(sel.to, static_cast<long>(top + 2) * 80 + 3);
}

// "echo " is five cells, so cols 5 to 10 select "hello"; a right-button press while a selection
// exists copies it to the clipboard and sends it once.
TEST_F(Widget, RightButtonWithASelectionCopiesAndSendsIt) {
    widget->setOnline(true);
    QSignalSpy sent(widget.get(), &TerminalWidget::sendRequested);
    terminal->write("echo hello");
    settle();
    auto* vp = widget->view()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, cellPoint(0, 5));
    QTest::mouseMove(vp, cellPoint(0, 10));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cellPoint(0, 10));
    QTest::mousePress(vp, Qt::RightButton, {}, cellPoint(0, 1));
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toByteArray(), QByteArray("hello"));
}

TEST_F(Widget, ClearScreenEmptiesTheRing) {
    terminal->write("old text\r\nmore");
    widget->clearScreen();
    EXPECT_EQ(terminal->screen().lastUsedLine(), 0);
    EXPECT_EQ(terminal->screen().cursorColumn(), 0);
}

// Both an old face name and an empty name resolve to DejaVu Sans Mono, and that font has the
// box-drawing corner, so line-drawing screens draw real glyphs.
TEST(TerminalFont, OldFacesFallBackToAMonospaceFaceWithBoxDrawing) {
    if (!QApplication::instance()) new QApplication(argc, argv);
    EXPECT_EQ(QFontInfo(terminal::ui::terminalFont("Terminal")).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(terminal::ui::terminalFont("")).family(), "DejaVu Sans Mono");
    EXPECT_TRUE(QFontMetrics(terminal::ui::terminalFont("")).inFontUcs4(0x2554)); // ╔
}

TEST(LineWatcher, ServicesThePortWhenItsDescriptorIsReadable) {
    if (!QApplication::instance()) new QApplication(argc, argv);
    // Received bytes go from the pty's master through the receive service to the feed and on to
    // the terminal; the terminal's replies go back through the line sender to the master.
    platform::PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    Terminal t;
    ReceivePath path(t);
    ReceiveFeed feed(path);
    comm::ReceiveService service;
    service.setDefaultOwner(&feed);
    comm::LineSender sender;
    struct Replies : ReplySink {
        comm::LineSender* sender;
        platform::SerialPort* port;
        void reply(std::span<const std::uint8_t> b) override { sender->send(*port, b); }
    } replies;
    replies.sender = &sender;
    replies.port = &pty.master();
    t.setReplySink(&replies);
    // The watcher gets the master's descriptor and three callbacks: one service step returning
    // whether more is waiting, whether the service wants to read, and whether the sender still has
    // output.
    comm::ui::LineWatcher watcher(
        pty.master().fd(), {[&] { return service.service(pty.master()).more; },
                            [&] { return service.wantsRead(); }, [&] { return !sender.idle(); }});
    // 20000 bytes is 250 full 80-column rows, so the cursor ends on the last of the 24 rows before
    // the cursor-position request is read.
    std::string data(20000, 'x');
    data += "\e[6n";
    QElapsedTimer timer;
    timer.start();
    std::size_t written = 0;
    // Bounds are generous: on a loaded machine the notifier may wait long for its turn.
    while ((written < data.size() || t.screen().cursorRow() < 23) && timer.elapsed() < 60000) {
        ssize_t w = ::write(pty.slaveFd(), data.data() + written, data.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        QApplication::processEvents();
    }
    EXPECT_EQ(t.screen().cursorRow(), 23); // 250 rows of text scrolled through 24
    char answer[32] = {};
    ssize_t n = -1;
    // The answer is there once the notifier has serviced the line: wait for it, not for a
    // number of rounds.
    while (n <= 0 && timer.elapsed() < 60000) {
        QApplication::processEvents();
        pollfd p{pty.slaveFd(), POLLIN, 0};
        ::poll(&p, 1, 10);
        n = ::read(pty.slaveFd(), answer, sizeof answer - 1);
    }
    // The report is 1-based: cursor row 23, column 0 comes back as 24;1.
    EXPECT_STREQ(answer, "\e[24;1R");
}

} // namespace
} // namespace telvora::test
