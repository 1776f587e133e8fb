// bash's line editing in a VT-102 session on an `exec:` line, typed through the main
// window's keyboard: the edited line on the screen is the line bash holds, which bash
// then shows again by running it.
#include "terminal/ui/terminal_widget.h"
#include "window_session.h"

#include <QTest>
#include <gtest/gtest.h>

namespace telvora::test {
namespace {

class LineEditing : public ::testing::Test {
protected:
    // The README's shell session, with a short prompt and no start-up files.
    WindowSession s{"tv-line-editing", "exec:env PS1=> TERM=vt102 bash --norc --noprofile -i"};

    QWidget* view() { return s.wiring->terminal().widget()->view(); }
    void type(const std::string& text) {
        for (char c : text)
            QTest::keyClicks(view(), QString(QChar(c)));
    }
    void press(Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(view(), key);
    }
    // The row the cursor is on, trailing blanks removed.
    std::string cursorRow() {
        auto& t = s.wiring->terminal().terminal();
        return terminal::screenRowText(t.screen(), t.screen().cursorRow(), true);
    }
    bool waitFor(const std::function<bool()>& done) {
        const bool ok = runUntil(done, 20000);
        EXPECT_TRUE(ok) << "screen:\n" << s.screen();
        return ok;
    }
};

TEST_F(LineEditing, TheEditedLineOnTheScreenIsTheLineBashRuns) {
    s.current.record.emulation = 4; // VT-102
    s.start();
    ASSERT_TRUE(waitFor([&] { return cursorRow() == ">"; }));
    type("echo hello wide world");
    ASSERT_TRUE(waitFor([&] { return cursorRow() == ">echo hello wide world"; }));
    press(Qt::Key_Left, 6);   // before " world"
    press(Qt::Key_Backspace); // the "e" of "wide" goes: bash deletes in the middle
    type("XY");               // and inserts
    press(Qt::Key_Left, 8);   // into "hello", after "hel"
    press(Qt::Key_Backspace, 2);
    type("Z");
    const std::string edited = ">echo hZlo widXY world";
    ASSERT_TRUE(waitFor([&] { return cursorRow() == edited; }));
    auto& t = s.wiring->terminal().terminal();
    EXPECT_EQ(t.screen().cursorColumn(), 8) << "the cursor after the Z";
    press(Qt::Key_Return);
    // bash runs the line it holds: its output is the edited text.
    ASSERT_TRUE(
        waitFor([&] { return s.screen().find("\nhZlo widXY world\n") != std::string::npos; }));
    EXPECT_NE(s.screen().find(edited + "\n"), std::string::npos) << s.screen();
}

} // namespace
} // namespace telvora::test
