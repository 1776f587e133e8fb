// End to end in the main program: a .kbd written by tvkeymap is loaded by telvora's main
// window when the session starts, and the keys typed into its display window send what
// the map says, on a pty pair.
#include "app/terminal_wiring.h"
#include "keymap_test_support.h"
#include "platform/pty_pair.h"
#include "shell/ui/main_window.h"
#include "terminal/keys/session_keyboard.h"
#include "terminal/keys/ui/keyboard_filter.h"
#include "terminal/ui/terminal_widget.h"

#include <gtest/gtest.h>

#include <QTest>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::writeMapWithTvkeymap;

struct Telvora {
    Telvora(const fs::path& tfsDir, const std::string& keyMapFile) {
        shell::ProgramSettings settings;
        settings.tfsDir = tfsDir.string();
        window = std::make_unique<shell::MainWindow>(
            settings, (tfsDir / "telvora.ini").string(),
            [this](const std::string&, const platform::LineSettings&) {
                platform::OpenResult r;
                r.port = pty.takeMaster();
                return r;
            });
        wiring = new app::TerminalWiring(*window);
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.record.emulation = 4; // VT-102
        session::SetText(c.record.keyMapFile, keyMapFile);
        c.fileName = "keys.tsf";
        window->program().applySession(c);
        window->command(203); // Start
    }

    void type(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(wiring->widget()->view(), static_cast<Qt::Key>(qtKey), mods);
        window->program().tick();
    }

    std::string peerReads(std::size_t n) { return test::readPeer(pty.slaveFd(), n); }

    platform::PtyPair pty;
    std::unique_ptr<shell::MainWindow> window;
    app::TerminalWiring* wiring = nullptr;
};

struct TelvoraKeys : testing::Test {
    TelvoraKeys() : dir(fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "telvora_keys") {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::path dir;
};

TEST_F(TelvoraKeys, AMapWrittenByTvkeymapChangesWhatTheKeysSend) {
    writeMapWithTvkeymap(dir, keymap::NewKind::Vt102, "mykeys");
    {
        Telvora builtIn(dir, "");
        ASSERT_TRUE(builtIn.window->program().port());
        builtIn.type(Qt::Key_F2);
        EXPECT_EQ(builtIn.peerReads(3), "\x1bOQ");
    }
    Telvora mapped(dir, "mykeys.kbd");
    ASSERT_TRUE(mapped.window->program().port());
    mapped.type(Qt::Key_F2);
    mapped.type(Qt::Key_F3);
    EXPECT_EQ(mapped.peerReads(9), "hello\r\x1bOR");
}

// The display window's keys through the keyboard filter and the session keyboard: with a
// map of kind None, Enter, Tab and Backspace send nothing; typed letters still go out.
TEST_F(TelvoraKeys, ThroughTheKeyboardFilterANoneMapSendsNothingForEnter) {
    writeMapWithTvkeymap(dir, keymap::NewKind::None, "none");
    Telvora t(dir, "NONE.KBD");
    terminal::keys::SessionKeyboard keyboard(t.window->program(), t.wiring->terminal());
    keyboard.loadKeyMap(); // as at session start
    terminal::keys::KeyboardFilter filter(keyboard);
    t.wiring->widget()->view()->installEventFilter(&filter); // asked before the wiring's
    t.type(Qt::Key_Return);
    t.type(Qt::Key_Tab);
    t.type(Qt::Key_Backspace);
    t.type(Qt::Key_F2);
    t.type(Qt::Key_A);
    EXPECT_EQ(t.peerReads(7), "hello\ra");
}

} // namespace
} // namespace telvora
