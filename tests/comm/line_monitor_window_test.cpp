/*
 * Drives the line monitor window inside a real main window. The Window fixture routes every COM
 * port the program opens to end A of one in-memory line and keeps end B for the test. It also
 * applies a local session on the second port, installs the monitor and shows the window. Tests
 * write to the far end or send through the program, then call tick to move and draw the data. The
 * dialog is looked up by its object name MONITOR on every use, because closing it deletes it. The
 * checks cover menu greying, the summary following session start and stop, text and hex rendering,
 * lamps, errors, keys and help.
 */
#include "comm/ui/line_monitor_window.h"
#include "dialogs/ui/built_dialog.h"
#include "platform/memory_line.h"
#include "shell/command_ids.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::comm;
using dialogs::BuiltDialog;

namespace {

// Counts the beeps the program asks of its window.
struct CountingWindow : shell::MainWindow {
    using MainWindow::MainWindow;
    // Counts beep calls instead of making a sound, so rejected keys can be checked.
    int beeps = 0;
    void beep() override { ++beeps; }
};

// Stands for the terminal, which takes what the line brings.
struct Sink : comm::LineOwner {
    // Accepts every byte, so received data never backs up behind the terminal.
    std::size_t take(std::span<const std::uint8_t> b) override { return b.size(); }
};

// A main window whose COM ports are one in-memory line; the test holds the far end.
struct Window {
    Sink terminal;
    // Declared before w, because members are initialised in declaration order and w's opener
    // lambda uses line.
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create();
    CountingWindow w{shell::ProgramSettings{}, "/nonexistent/telvora.ini",
                     [this](const std::string& dev, const platform::LineSettings& s) {
                         platform::OpenResult r;
                         // Any device name opens end A of the same line, configured with the
                         // session's settings.
                         r.port = line->end(platform::MemoryLine::A, dev);
                         r.port->configure(s);
                         return r;
                     }};
    // The test's end of the line: bytes written here arrive at the program's port.
    std::unique_ptr<platform::SerialPort> peer = line->end(platform::MemoryLine::B);

    Window() {
        session::CurrentSession c;
        // A local connection on port index 1 (com2) with baud index 9, which gives the summary's
        // 115000 figure.
        c.record.connectLocal = 1;
        c.record.portIndex = 1;
        c.record.baudIndex[1] = 9;
        c.fileName = "bbs.tsf";
        // Sets a terminal owner so bytes the monitor observes have somewhere to go.
        w.program().setTerminalOwner(&terminal);
        w.program().applySession(c);
        ui::installLineMonitor(w);
        w.show();
    }
    // Looks the dialog up fresh on each call and returns null once it has been deleted.
    BuiltDialog* monitor() { return w.findChild<BuiltDialog*>("MONITOR"); }
    QString edit(int id) { return qobject_cast<QLineEdit*>(monitor()->widget(id))->text(); }
    QString label(int id) { return qobject_cast<QLabel*>(monitor()->widget(id))->text(); }
    // Each call is one pass of the program's timer work. After a write the tests use two: one to
    // receive and one to draw.
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            w.program().tick();
    }
};

} // namespace

TEST(LineMonitorWindow, MenuOpensItGreyedWhileOpenAndItFollowsTheSession) {
    Window t;
    ASSERT_TRUE(t.w.action(kMonitorCommand)->isEnabled());
    t.w.command(kMonitorCommand);
    ASSERT_TRUE(t.monitor());
    EXPECT_TRUE(t.monitor()->isVisible());
    EXPECT_FALSE(t.monitor()->isModal());
    EXPECT_FALSE(t.w.action(kMonitorCommand)->isEnabled());
    // No session has started yet, so the summary is empty.
    EXPECT_EQ(t.label(kMonitorSummary), "");

    t.w.command(shell::cmd::StartSession); // start the session
    EXPECT_EQ(t.label(kMonitorSummary), "com2: 115000/8/1/None");
    // 0xC4 is a high byte; the received field shows it through CP437 as U+2500.
    const std::uint8_t hello[] = {'h', 'i', '\r', 0xC4};
    t.peer->write(hello);
    const std::uint8_t at[] = {'A', 'T', '\r'};
    // Bytes the program sends reach the monitor's sent history.
    t.w.program().send(at);
    t.ticks(2); // one to receive, one to draw
    EXPECT_EQ(t.edit(kMonitorReceived), QString::fromUtf8("hi^M\u2500"));
    EXPECT_EQ(t.edit(kMonitorSent), "AT^M");

    // Clicking the Hex radio button re-renders both histories at once, without waiting for a tick.
    QTest::mouseClick(t.monitor()->widget(kMonitorHex), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(t.edit(kMonitorSent), "41 54 0D ");

    platform::ModemLines lines;
    lines.dcd = true;
    lines.rts = true;
    t.line->setModemLines(platform::MemoryLine::A, lines);
    // Raises DCD and RTS and a framing error on end A; one tick updates the lamps and the
    // last-error field.
    t.line->injectErrors(platform::MemoryLine::A, platform::ErrFraming);
    t.ticks(1);
    // A lamp that is on is an enabled widget, and a lamp that is off is disabled.
    EXPECT_TRUE(t.monitor()->widget(kMonitorDcd)->isEnabled());
    EXPECT_TRUE(t.monitor()->widget(kMonitorRts)->isEnabled());
    EXPECT_FALSE(t.monitor()->widget(kMonitorCts)->isEnabled());
    EXPECT_FALSE(t.monitor()->widget(kMonitorXoffHold)->isEnabled());
    EXPECT_EQ(t.label(kMonitorLastError), "Frameing Error");

    t.w.command(shell::cmd::StartSession); // stop
    EXPECT_EQ(t.label(kMonitorSummary), "");
}

TEST(LineMonitorWindow, CharactersTypedIntoItBeepAndAreNotTaken) {
    Window t;
    t.w.command(kMonitorCommand);
    BuiltDialog* d = t.monitor();
    ASSERT_TRUE(d);
    // The received field takes no typing: each character beeps once and the text stays empty.
    QTest::keyClicks(d->widget(kMonitorReceived), "ab");
    EXPECT_EQ(t.w.beeps, 2);
    EXPECT_EQ(t.edit(kMonitorReceived), "");
    // Space is the radio button's own selection key, so it does not beep.
    QTest::keyClick(d->widget(kMonitorHex), Qt::Key_Space); // selects the radio button
    EXPECT_EQ(t.w.beeps, 2);
    // Ctrl+A does not beep either.
    QTest::keyClick(d->widget(kMonitorHex), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(t.w.beeps, 2);
}

TEST(LineMonitorWindow, F1OpensItsHelpAndClosingEnablesTheMenuAgain) {
    Window t;
    t.w.command(kMonitorCommand);
    BuiltDialog* d = t.monitor();
    ASSERT_TRUE(d);
    // Turns Strip Bit 8 on before closing, so the reopened dialog can be checked for it.
    QTest::mouseClick(d->widget(kMonitorStripBit8), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(d, Qt::Key_F1);
    auto* help = t.w.findChild<shell::HelpViewer*>();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser()->toPlainText().contains("Line Monitor"));

    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(t.w.action(kMonitorCommand)->isEnabled());
    // Closing schedules the dialog's deletion; flushing DeferredDelete events carries it out, so
    // monitor() then returns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(t.monitor());

    // Bytes while it is closed go nowhere; reopened it keeps "Strip Bit 8".
    t.w.command(shell::cmd::StartSession);
    const std::uint8_t x[] = {'x'};
    t.peer->write(x);
    t.ticks(2);
    t.w.command(kMonitorCommand);
    ASSERT_TRUE(t.monitor());
    EXPECT_TRUE(t.monitor()->checked(kMonitorStripBit8));
    // The byte that came while the monitor was closed is not in its history.
    EXPECT_EQ(t.edit(kMonitorReceived), "");
    t.peer->write(x);
    t.ticks(2);
    EXPECT_EQ(t.edit(kMonitorReceived), "x");
}
