// End to end in the main program: a .kbd written by tvkeymap is loaded by telvora's main
// window when the session starts, and the keys typed into its display window send what
// the map says, on a pty pair.
#include "app/terminal_wiring.h"
#include "keyboard_dialog.h"
#include "keymap_window.h"
#include "platform/pty_pair.h"
#include "qt_test_support.h"
#include "shell/ui/main_window.h"
#include "terminal/keys/session_keyboard.h"
#include "terminal/keys/ui/keyboard_filter.h"
#include "terminal/ui/terminal_widget.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <poll.h>
#include <unistd.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::onModal;

// tvkeymap: New map of the kind given; F2 transmits "hello^M"; saved under name in dir.
void writeMapWithTvkeymap(const fs::path& dir, keymap::NewKind kind, const QString& name) {
    keymap::KeymapWindow window(dir);
    onModal([kind](QWidget* newDialog) {
        newDialog->findChild<QRadioButton*>(QString::number(static_cast<int>(kind)))->click();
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
    onModal([name](QWidget* saveAs) {
        saveAs->findChild<QLineEdit*>("name")->setText(name);
        static_cast<QDialog*>(saveAs)->accept();
    });
    window.command(203)->trigger();
}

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
