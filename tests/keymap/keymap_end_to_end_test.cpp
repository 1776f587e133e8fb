// End to end: a key map written by tvkeymap's window is loaded when a session starts and
// changes what the keys send on a pty pair; a broken file keeps the built-in map and says
// why.
#include "keyboard_dialog.h"
#include "keymap_window.h"

#include "platform/pty_pair.h"
#include "qt_test_support.h"
#include "shell/program.h"
#include "support/fake_host.h"
#include "terminal/keys/session_keyboard.h"
#include "terminal/keys/ui/qt_key_event.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <fstream>
#include <poll.h>
#include <unistd.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

const auto* const qtApp =
    testing::AddGlobalTestEnvironment(new test::QtAppEnvironment<QApplication>);
using test::onModal;

// tvkeymap: New VT-102 map, F2 transmits "hello^M", saved as "mykeys" in dir.
void writeMapWithTvkeymap(const fs::path& dir) {
    keymap::KeymapWindow window(dir);
    onModal([](QWidget* newDialog) {
        newDialog->findChild<QRadioButton*>("103")->click();
        onModal([](QWidget* kbd) {
            onModal([](QWidget* editor) {
                editor->findChild<QLineEdit*>("100")->setText("hello^M");
                static_cast<QDialog*>(editor)->accept();
            });
            static_cast<keymap::KeyboardDialog*>(kbd)->keyButton(410)->click();
            static_cast<QDialog*>(kbd)->accept();
        });
        static_cast<QDialog*>(newDialog)->accept();
    });
    window.command(200)->trigger();
    onModal([](QWidget* saveAs) {
        saveAs->findChild<QLineEdit*>("name")->setText("mykeys");
        static_cast<QDialog*>(saveAs)->accept();
    });
    window.command(203)->trigger();
}

struct Session {
    explicit Session(const fs::path& tfsDir, const std::string& keyMapFile) {
        shell::ProgramSettings settings;
        settings.tfsDir = tfsDir.string();
        program = std::make_unique<shell::Program>(
            host, settings, [this](const std::string&, const platform::LineSettings&) {
                platform::OpenResult r;
                r.port = pty.takeMaster();
                return r;
            });
        keyboard = std::make_unique<terminal::keys::SessionKeyboard>(*program, terminal);
        program->onSessionStarted = [this] { keyboard->loadKeyMap(); };
        session::SessionRecord r;
        r.connectLocal = 1;
        r.emulation = 4; // VT-102
        session::SetText(r.keyMapFile, keyMapFile);
        program->applySession(r, tfsDir.string(), "TEST.TSF");
        program->pressToggle(shell::Toggle::Start);
    }

    // Presses and releases a key as the display window gets it from Qt.
    void type(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
        QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
        keyboard->press(terminal::keys::keyEventFromQt(down));
        keyboard->release(terminal::keys::keyEventFromQt(up));
        program->tick();
    }

    // What arrived at the other end of the line, waiting up to a second for n bytes.
    std::string peerReads(std::size_t n) {
        std::string s;
        for (int i = 0; i < 100 && s.size() < n; ++i) {
            pollfd p{pty.slaveFd(), POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buf[256];
            ssize_t got = ::read(pty.slaveFd(), buf, sizeof buf);
            if (got > 0) s.append(buf, static_cast<std::size_t>(got));
        }
        return s;
    }

    test::FakeHost host;
    platform::PtyPair pty;
    terminal::Terminal terminal;
    std::unique_ptr<shell::Program> program;
    std::unique_ptr<terminal::keys::SessionKeyboard> keyboard;
};

struct EndToEnd : testing::Test {
    EndToEnd() : dir(fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "keymap_end_to_end") {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::path dir;
};

TEST_F(EndToEnd, AMapWrittenByTvkeymapChangesWhatTheKeysSend) {
    writeMapWithTvkeymap(dir);
    ASSERT_TRUE(fs::exists(dir / "MYKEYS.KBD"));

    Session builtIn(dir, "");
    ASSERT_GE(builtIn.pty.slaveFd(), 0) << builtIn.pty.error();
    ASSERT_EQ(builtIn.program->activity().state, shell::state::Terminal);
    builtIn.type(Qt::Key_F2);
    EXPECT_EQ(builtIn.peerReads(3), "\x1bOQ");

    Session mapped(dir, "mykeys.kbd");
    ASSERT_EQ(mapped.program->activity().state, shell::state::Terminal);
    EXPECT_TRUE(mapped.host.boxes.empty());
    mapped.type(Qt::Key_F2);
    mapped.type(Qt::Key_F3); // the rest of the VT-102 map is kept
    mapped.type(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(mapped.peerReads(10), "hello\r\x1bORa");
}

TEST_F(EndToEnd, SessionFunctionKeysGoOutOnReleaseWithoutWaiting) {
    Session s(dir, "");
    auto& fk = s.program->session().record.fkeys[0][3]; // F5
    session::SetText(fk.command, "ls^M");
    s.type(Qt::Key_F5);
    s.type(Qt::Key_F5, Qt::ShiftModifier); // the map's Shift+F5 (empty in VT-102) alone
    s.type(Qt::Key_F4);
    EXPECT_EQ(s.peerReads(6), "ls\r\x1bOS");
}

TEST_F(EndToEnd, AFileOfTheWrongSizeIsReportedAndTheBuiltInMapStays) {
    std::ofstream(dir / "BAD.KBD") << "short";
    Session s(dir, "BAD.KBD");
    ASSERT_EQ(s.host.boxes.size(), 1u);
    EXPECT_EQ(s.host.boxes[0].textId, 1503);
    EXPECT_EQ(s.host.boxes[0].text, "Error reading from file " + (dir / "BAD.KBD").string());
    s.type(Qt::Key_F2);
    EXPECT_EQ(s.peerReads(3), "\x1bOQ");
}

} // namespace
} // namespace telvora
