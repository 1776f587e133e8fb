/*
 * Runs a real MainWindow inside a QApplication, with a port opener that returns one end of an
 * in-memory line instead of a device. Window applies a local-connect session named bbs.tsf and
 * waits until the window is active. answerNextBox queues a click for the next message box before
 * the call that opens it. The tests then check menu and bar state, the close prompt, caption
 * narrowing, the function-key bar and help-page lookup.
 */
#include "platform/memory_line.h"
#include "shell/command_ids.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::shell;

namespace {

// Answers the next message box with `button` and records its text.
void answerNextBox(QMessageBox::StandardButton button, QString* text) {
    // A zero-delay timer fires once the event loop runs, which happens inside the modal box's own
    // loop. This is why it must be queued before the call that opens the box.
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                if (text) *text = box->text();
                box->button(button)->click();
                return;
            }
    });
}

struct Window {
    // For any device the opener returns end A of this line, so starting a session connects without
    // hardware.
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create();
    MainWindow w{ProgramSettings{}, "/nonexistent/telvora.ini",
                 [this](const std::string& dev, const platform::LineSettings&) {
                     platform::OpenResult r;
                     r.port = line->end(platform::MemoryLine::A, dev);
                     return r;
                 }};
    Window() {
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.fileName = "bbs.tsf";
        w.program().applySession(c);
        w.show();
        // Activation arrives as an event; message boxes wait for it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

} // namespace

TEST(MainWindow, MenusFollowTheSessionAndStartStopsFromTheMenu) {
    Window t;
    EXPECT_TRUE(t.w.action(219)->isEnabled());
    EXPECT_FALSE(t.w.action(204)->isEnabled());
    // The title shows the session file name upper-cased: bbs.tsf becomes BBS.TSF.
    EXPECT_TRUE(t.w.windowTitle().contains(" Terminal Session - BBS.TSF"));
    EXPECT_TRUE(t.w.commandBar()->button(base::Toggle::Start)->isEnabled());
    // StartSession toggles: the first call starts the session and the second stops it, flipping
    // the bar button and the text of action 203.
    t.w.command(shell::cmd::StartSession);
    EXPECT_TRUE(t.w.commandBar()->button(base::Toggle::Start)->isChecked());
    EXPECT_EQ(t.w.action(203)->text(), "&Stop Session");
    EXPECT_TRUE(t.w.commandBar()->button(base::Toggle::Pause)->isEnabled());
    EXPECT_EQ(t.w.statusBarWidget()->message(), "Connected Locally");
    t.w.command(shell::cmd::StartSession);
    EXPECT_FALSE(t.w.commandBar()->button(base::Toggle::Start)->isChecked());
    EXPECT_EQ(t.w.action(203)->text(), "&Start Session");
}

TEST(MainWindow, ClosingWhileConnectedAsksAndNoKeepsTheWindow) {
    Window t;
    t.w.command(shell::cmd::StartSession);
    QString text;
    answerNextBox(QMessageBox::No, &text);
    // Answering No makes close() return false and keeps the port open; Yes closes the window and
    // releases the port.
    EXPECT_FALSE(t.w.close());
    EXPECT_TRUE(text.contains("still Connected"));
    EXPECT_TRUE(t.w.program().port());
    answerNextBox(QMessageBox::Yes, nullptr);
    EXPECT_TRUE(t.w.close());
    EXPECT_FALSE(t.w.program().port());
}

TEST(MainWindow, NarrowBarUsesTheShortCaptions) {
    Window t;
    t.w.resize(1200, 500);
    // processEvents lets the resize be handled before the captions are read.
    QApplication::processEvents();
    EXPECT_EQ(t.w.commandBar()->button(base::Toggle::Printer)->text(), "Pr&inter");
    t.w.commandBar()->resize(220, 30);
    QApplication::processEvents();
    EXPECT_EQ(t.w.commandBar()->button(base::Toggle::Printer)->text(), "Pr&i");
}

TEST(MainWindow, FunctionKeyBarShowsTheCtrlSetAfterItsButton) {
    Window t;
    auto c = t.w.program().session();
    c.record.showFunctionKeys = 1;
    // The bar appears only after the changed session is applied again; the set button then
    // switches the keys to the Ctrl labels.
    t.w.program().applySession(c);
    ASSERT_TRUE(t.w.functionKeyBar()->isVisible());
    EXPECT_EQ(t.w.functionKeyBar()->key(0)->text(), "F2");
    t.w.functionKeyBar()->setButton()->click();
    EXPECT_EQ(t.w.functionKeyBar()->key(0)->text(), "Ctl F2");
    EXPECT_EQ(t.w.functionKeyBar()->setButton()->text(), "&Nor");
}

TEST(MainWindow, HelpOpensTheTopicOfTheContext) {
    EXPECT_TRUE(HelpViewer::page(516).contains("System Defaults"));
    EXPECT_TRUE(HelpViewer::page(213).contains("Edit menu"));
    // An id with no topic falls back to the help index.
    EXPECT_TRUE(HelpViewer::page(4242).contains("Telvora Help")); // unknown: the index
}
