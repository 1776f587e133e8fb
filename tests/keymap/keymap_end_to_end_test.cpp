// End to end: a key map written by tvkeymap's window is loaded when a session starts and
// changes what the keys send on a pty pair; a broken file keeps the built-in map and says
// why.

#include "keymap_test_support.h"
#include "platform/pty_pair.h"
#include "shell/program.h"
#include "support/fake_host.h"
#include "terminal/keys/session_keyboard.h"
#include "terminal/keys/ui/keyboard_filter.h"
#include "terminal/keys/ui/qt_key_event.h"
#include "terminal/terminal.h"
#include "terminal/ui/terminal_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::writeMapWithTvkeymap;

// Builds a shell::Program whose port opener hands over the pty's master side, plus a
// SessionKeyboard over the terminal, so the test sees what the keys send by reading the pty's
// slave side. The members are declared host, pty, terminal, then program and keyboard. That order
// builds the first three before the objects that refer to them and destroys them last.
struct Session {
    explicit Session(const fs::path& tfsDir, const std::string& keyMapFile) {
        shell::ProgramSettings settings;
        settings.tfsDir = tfsDir.string();
        program = std::make_unique<shell::Program>(
            host, settings, [this](const std::string&, const platform::LineSettings&) {
                platform::OpenResult r;
                // The name and line settings are ignored: whichever port the session opens is the
                // pty's master side.
                r.port = pty.takeMaster();
                return r;
            });
        keyboard = std::make_unique<terminal::keys::SessionKeyboard>(*program, terminal);
        // Registered before applySession and Start, so the key map is loaded as part of starting
        // the session. By the time the constructor returns, the constructor's callers can already
        // check the state and any message boxes.
        program->sessionStarted.add([this] { keyboard->loadKeyMap(); });
        session::SessionRecord r;
        r.connectLocal = 1;
        r.emulation = 4; // VT-102
        // An empty name means no map file, so the built-in map of the emulation is used. The first
        // test passes "mykeys.kbd" for the file that tvkeymap saved as MYKEYS.KBD.
        session::SetText(r.keyMapFile, keyMapFile);
        session::CurrentSession opened;
        opened.record = r;
        opened.directory = tfsDir.string();
        opened.fileName = "TEST.TSF";
        program->applySession(opened);
        program->pressToggle(base::Toggle::Start);
    }

    // Presses and releases a key as the display window gets it from Qt.
    void type(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
        QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
        keyboard->press(terminal::keys::keyEventFromQt(down));
        keyboard->release(terminal::keys::keyEventFromQt(up));
        // Runs the program once after each press and release; the session test below shows
        // function-key text going out on the release.
        program->tick();
    }

    std::string peerReads(std::size_t n) { return test::readPeer(pty.slaveFd(), n); }

    test::FakeHost host;
    platform::PtyPair pty;
    terminal::Terminal terminal;
    std::unique_ptr<shell::Program> program;
    std::unique_ptr<terminal::keys::SessionKeyboard> keyboard;
};

struct EndToEnd : testing::Test {
    // The scratch directory is wiped before each test, so a .kbd left by an earlier test cannot be
    // found.
    EndToEnd() : dir(fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "keymap_end_to_end") {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::path dir;
};

TEST_F(EndToEnd, AMapWrittenByTvkeymapChangesWhatTheKeysSend) {
    writeMapWithTvkeymap(dir, keymap::NewKind::Vt102, "mykeys");
    ASSERT_TRUE(fs::exists(dir / "MYKEYS.KBD"));

    Session builtIn(dir, "");
    ASSERT_GE(builtIn.pty.slaveFd(), 0) << builtIn.pty.error();
    ASSERT_EQ(builtIn.program->activity().state, shell::state::Terminal);
    builtIn.type(Qt::Key_F2);
    // F2 in the built-in VT-102 map sends ESC O Q.
    EXPECT_EQ(builtIn.peerReads(3), "\x1bOQ");

    Session mapped(dir, "mykeys.kbd");
    ASSERT_EQ(mapped.program->activity().state, shell::state::Terminal);
    EXPECT_TRUE(mapped.host.boxes.empty());
    mapped.type(Qt::Key_F2);
    mapped.type(Qt::Key_F3); // the rest of the VT-102 map is kept
    mapped.type(Qt::Key_A, Qt::NoModifier, "a");
    // Ten bytes: "hello" plus CR from the "hello^M" typed in tvkeymap (6), then F3's ESC O R kept
    // from the VT-102 map (3), then the letter (1).
    EXPECT_EQ(mapped.peerReads(10), "hello\r\x1bORa");
}

TEST_F(EndToEnd, TheDisplayWindowsKeysGoThroughTheKeyMap) {
    writeMapWithTvkeymap(dir, keymap::NewKind::Vt102, "mykeys");
    Session s(dir, "MYKEYS.KBD");
    terminal::ui::TerminalWidget widget(s.terminal);
    // Installed on the view, the filter sees Qt's key events before the widget does. It reports
    // one KeyResult per press and per release.
    terminal::keys::KeyboardFilter filter(*s.keyboard);
    std::vector<terminal::keys::KeyResult> results;
    filter.onResult = [&](const terminal::keys::KeyResult& r) { results.push_back(r); };
    widget.view()->installEventFilter(&filter);
    QTest::keyClick(widget.view(), Qt::Key_F2);
    QTest::keyClick(widget.view(), Qt::Key_Up);
    QTest::keyClick(widget.view(), Qt::Key_Tab);
    s.program->tick();
    // "hello\r" (6), then Up's ESC [ A (3), then Tab (1), makes 10 bytes.
    EXPECT_EQ(s.peerReads(10), "hello\r\x1b[A\t");
    ASSERT_EQ(results.size(), 6u); // a press and a release each
    EXPECT_EQ(results[0].buttonDown, 0);
    // results[2] is Up's press, which comes after F2's press and release.
    EXPECT_EQ(results[2].scroll, terminal::keys::Scroll::LineUp);
}

TEST_F(EndToEnd, SessionFunctionKeysGoOutOnReleaseWithoutWaiting) {
    Session s(dir, "");
    // The record's function keys, first row, fourth entry: the F5 command. "ls^M" goes out as
    // "ls\r" on the release. Shift+F5 adds nothing and F4 adds ESC O S, giving 6 bytes.
    auto& fk = s.program->session().record.fkeys[0][3]; // F5
    session::SetText(fk.command, "ls^M");
    s.type(Qt::Key_F5);
    s.type(Qt::Key_F5, Qt::ShiftModifier); // the map's Shift+F5 (empty in VT-102) alone
    s.type(Qt::Key_F4);
    EXPECT_EQ(s.peerReads(6), "ls\r\x1bOS");
}

TEST_F(EndToEnd, AFileOfTheWrongSizeIsReportedAndTheBuiltInMapStays) {
    // Five bytes, not the 680 bytes that tvkeymap saves a map as.
    std::ofstream(dir / "BAD.KBD") << "short";
    Session s(dir, "BAD.KBD");
    ASSERT_EQ(s.host.boxes.size(), 1u);
    EXPECT_EQ(s.host.boxes[0].textId, 1503);
    EXPECT_EQ(s.host.boxes[0].text, "Error reading from file " + (dir / "BAD.KBD").string());
    s.type(Qt::Key_F2);
    // F2 still sends the built-in ESC O Q, so the broken file changed nothing.
    EXPECT_EQ(s.peerReads(3), "\x1bOQ");
}

} // namespace
} // namespace telvora
