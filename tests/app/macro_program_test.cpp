// The program-driving macro built-ins in the main window as telvora builds it, with the
// session on an exec: line: SEND( reaches the peer through the program's sender, the
// connection and transfer states and the session fields are the program's own; sessions,
// toggles, capture and boxes from a macro; XFER? around a real ZModem download from sz; SENDASCII(
// into cat; SEND( waiting on a peer that takes nothing; NEXTCHAR? reading the held stream.
#include "app/macro_window_program.h"
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "macro/compiler.h"
#include "macro/program_builtins.h"
#include "platform/memory_line.h"
#include "session/session_file.h"
#include "shell/command_ids.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"
#include "terminal/playback_dump.h"
#include "transfer/transfer_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::readAll;
using test::runUntil;

TEST(MacroProgram, SendStateAndSettingsThroughTheMainWindow) {
    const fs::path dir = fs::temp_directory_path() / "tv-macro-program";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path got = dir / "got.txt";
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.ports[0] = "exec:sh -c \"head -c 12 > " + got.string() + "; exec cat\"";
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.fileName = "macro.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession); // Start
    ASSERT_TRUE(window.program().port());

    macro::CompileResult m = macro::compileMacro(
        "SEND(\"hello^Iworld^J\") PUTGLOBALINT(0, ONLINE?) PUTGLOBALINT(1, XFER?) "
        "PUTSESSINT(32, 4) PUTSESSINT(32, 0) PUTSESSINT(65, 3) STATUSLINE(\"macro says\") "
        "PUTGLOBALSTR(0, STATUSLINE?) PUTGLOBALSTR(1, TELVORAVER?) END");
    ASSERT_TRUE(m.ok());
    auto& interp = wiring.macros().interpreter();
    ASSERT_TRUE(interp.startCompiled(m.macro, "program.tmc"));
    EXPECT_TRUE(runUntil([&] { return !interp.running() && readAll(got).size() == 12; }, 20000));
    EXPECT_EQ(readAll(got), "hello\tworld\n");
    const auto& g = interp.program();
    EXPECT_EQ(g.globalInts[0], 2); // on line locally
    EXPECT_EQ(g.globalInts[1], 0);
    EXPECT_EQ(g.globalStrings[0], "macro says");
    EXPECT_EQ(g.globalStrings[1], "Beta1.9");
    EXPECT_EQ(window.statusBarWidget()->message().toStdString(), "macro says");
    EXPECT_EQ(window.program().session().record.tabWidth, 4); // 0 was refused
    EXPECT_EQ(window.program().settings().timing, shell::ProtocolTiming::Sloppy);
}

// A main window with its wiring on a fresh directory, the session on COM1 = `port`.
struct MacroWindow {
    fs::path dir;
    shell::ProgramSettings settings;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;

    MacroWindow(const std::string& name, const std::function<std::string(const fs::path&)>& port,
                platform::PortOpener opener = platform::openPort) {
        dir = fs::temp_directory_path() / ("tv-macro-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "down");
        settings.tfsDir = dir.string();
        settings.downloadDir = (dir / "down").string();
        settings.captureDir = dir.string();
        settings.ports[0] = port(dir);
        window = std::make_unique<shell::MainWindow>(settings, (dir / "telvora.ini").string(),
                                                     std::move(opener));
        wiring = std::make_unique<app::ProgramWiring>(*window);
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.record.protocol = 7; // ZModem
        session::SetText(c.record.captureFile, "cap.txt");
        c.directory = dir.string();
        c.fileName = "macro.tsf";
        window->program().applySession(c);
    }
    ~MacroWindow() {
        wiring.reset();
        window.reset();
    }
    macro::Interpreter& interp() { return wiring->macros().interpreter(); }
    shell::Program& program() { return window->program(); }
    bool run(const std::string& source) {
        macro::CompileResult m = macro::compileMacro(source);
        EXPECT_TRUE(m.ok()) << m.error.line << ": " << m.error.lineText;
        return m.ok() && interp().startCompiled(m.macro, "test.tmc");
    }
    std::int32_t global(int n) { return interp().program().globalInts[std::size_t(n)]; }
};

QMessageBox* macroBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->windowTitle() == "Telvora Macro Alert")
            return box;
    return nullptr;
}

TEST(MacroProgram, SessionsTogglesCaptureAndABoxFromAMacro) {
    MacroWindow w("session", [](const fs::path&) { return "exec:cat"; });
    ASSERT_TRUE(
        // The session names its capture file (no CAPTURE dialog) before it is copied.
        w.run("PUTSESSINT(13, 0) PUTGLOBALINT(0, SAVEAS(\"copy.tsf\")) PUTGLOBALINT(1, "
              "SAVEAS(\"../up.tsf\")) "
              "PUTSESSINT(32, 4) PUTGLOBALINT(2, OPEN(\"copy.tsf\", \"\", 0)) "
              "PUTGLOBALINT(3, OPEN(\"/etc/passwd\", \"\", 0)) "
              "START PUTGLOBALINT(4, OPEN(\"copy.tsf\", \"\", 0)) PUTGLOBALINT(5, ONLINE?) "
              "CAPTURE(1) ADD(\"added^M^J\") MACROHALT(1) "
              "PUTGLOBALINT(6, ALERTCANCEL(\"Go on?\")) STOP END"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(runUntil([&] { return (box = macroBox()) != nullptr; }, 20000));
    EXPECT_EQ(box->text().toStdString(), "Go on?");
    auto& toggles = w.program().toggles();
    EXPECT_TRUE(toggles.on(base::Toggle::Capture));
    EXPECT_FALSE(toggles.enabled(base::Toggle::Capture)); // the macro's capture stays on
    EXPECT_FALSE(toggles.enabled(base::Toggle::Macro));   // MACROHALT(1)
    EXPECT_TRUE(w.interp().running());
    box->button(QMessageBox::Cancel)->click();
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 20000));
    EXPECT_EQ(w.global(0), 1);
    EXPECT_EQ(w.global(1), 0); // a name outside the session directory is refused
    EXPECT_EQ(w.global(2), 0);
    EXPECT_EQ(w.global(3), 3);
    EXPECT_EQ(w.global(4), 1); // a session is started
    EXPECT_EQ(w.global(5), 2);
    EXPECT_EQ(w.global(6), 2);                                         // Cancel
    EXPECT_TRUE(runUntil([&] { return !w.program().port(); }, 20000)); // STOP hung up
    EXPECT_TRUE(fs::exists(w.dir / "copy.tsf"));
    EXPECT_FALSE(fs::exists(w.dir.parent_path() / "up.tsf"));
    EXPECT_EQ(w.program().session().record.tabWidth, 8); // the copy saved before the change
    EXPECT_NE(readAll(w.dir / "cap.txt").find("added"), std::string::npos);
    EXPECT_TRUE(toggles.enabled(base::Toggle::Macro)); // given back at the macro's end
}

// OPEN( starts the session at most once, as its mode says: bit 0 starts a session that
// connects on open, a clear bit 0 only opens it. Two seconds of ticks after the open, the
// line is still up exactly when it was started, and Start was pressed at most once (a
// second press would have stopped it).
TEST(MacroProgram, OpenStartsASessionAtMostOnceAsItsModeSays) {
    struct Case {
        int mode;
        bool connectOnOpen;
        int online; // ONLINE? two seconds after the open
        int presses;
    } cases[] = {
        {0, false, 3, 0}, {0, true, 3, 0}, {1, false, 3, 0}, {1, true, 2, 1},
        {2, false, 3, 0}, {2, true, 3, 0}, {3, false, 3, 0}, {3, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " connect on open " +
                     std::to_string(c.connectOnOpen));
        MacroWindow w("open-mode", [](const fs::path&) { return "exec:cat"; });
        session::SessionRecord r;
        r.connectLocal = 1;
        r.connectOnOpen = c.connectOnOpen ? 1 : 0;
        ASSERT_TRUE(session::WriteSessionFile((w.dir / "S.TSF").string(), r, {}, nullptr).ok());
        // Every press of Start either starts the session or stops it.
        int presses = 0, ticks = 0;
        auto& program = w.program();
        program.sessionStarted.add([&] { ++presses; });
        program.sessionStopped.add([&] { ++presses; });
        w.window->addTickListener([&] { ++ticks; });
        ASSERT_TRUE(
            w.run("PUTGLOBALINT(0, OPEN(\"S.TSF\", \"\", " + std::to_string(c.mode) + ")) END"));
        ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 20000));
        EXPECT_EQ(w.global(0), 0);
        const int opened = ticks;
        ASSERT_TRUE(runUntil([&] { return ticks >= opened + 37; }, 20000)); // 2 s of ticks
        EXPECT_EQ(w.wiring->macros().program().connectionStatus(), c.online);
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(w.program().toggles().on(base::Toggle::Start), c.presses == 1);
    }
}

// A macro stopped while its box is open takes the box with it: nothing is left to answer.
TEST(MacroProgram, StoppingTheMacroClosesItsBox) {
    MacroWindow w("box-stop", [](const fs::path&) { return "exec:cat"; });
    ASSERT_TRUE(w.run("k = ALERTCANCEL(\"Still there?\") PUTGLOBALINT(0, 5) END"));
    ASSERT_TRUE(runUntil([&] { return macroBox() != nullptr; }, 20000));
    w.interp().stop();
    EXPECT_TRUE(runUntil([&] { return macroBox() == nullptr; }, 5000));
    EXPECT_EQ(w.global(0), 0);
}

// DISABLE(1): the program's own dialogs ignore the user's keys while the keys the macro
// types still reach them; the lock goes with the macro.
TEST(MacroProgram, DisableKeepsTheUserOutOfTheProgramsDialogsUntilTheMacroEnds) {
    MacroWindow w("disable", [](const fs::path&) { return "exec:cat"; });
    w.window->show();
    QDialog dialog(w.window.get()); // one of the program's own
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(runUntil([&] { return QApplication::focusWidget() == edit; }, 5000));

    ASSERT_TRUE(w.run("DISABLE(1) SENDKEY(\"ok\") DO g = GETGLOBALINT(0) UNTIL(g) END"));
    ASSERT_TRUE(runUntil([&] { return edit->text() == "ok"; }, 5000));
    QTest::keyClicks(edit, "user");
    EXPECT_EQ(edit->text(), "ok");
    w.interp().program().globalInts[0] = 1;
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 5000));
    QTest::keyClicks(edit, "!");
    EXPECT_EQ(edit->text(), "ok!");
}

TEST(MacroProgram, XferIsOneDuringARealZmodemDownloadAndItsResultAfter) {
    const std::string data = [] {
        std::string d(400000, '\0');
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = char((i * 7919) >> 3);
        return d;
    }();
    MacroWindow w("xfer", [&](const fs::path& dir) {
        std::ofstream(dir / "send.bin", std::ios::binary) << data;
        return "exec:sh -c \"sz " + (dir / "send.bin").string() + "; exec cat\"";
    });
    ASSERT_TRUE(w.run("START seen = 0 DO seen = XFER? UNTIL(seen) PUTGLOBALINT(0, seen) "
                      "k = 1 DO k = XFER? UNTIL(k != 1) PUTGLOBALINT(1, k) "
                      "PUTGLOBALINT(2, XFER?) PUTGLOBALSTR(0, STATUSLINE?) END"));
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 60000));
    EXPECT_EQ(w.global(0), 1);
    EXPECT_EQ(w.global(1), 0); // complete
    EXPECT_EQ(w.global(2), 0);
    EXPECT_EQ(w.wiring->transfers().controller().resultCode(), 0);
    EXPECT_EQ(readAll(w.dir / "down" / "send.bin"), data);
    // STATUSLINE? reads what the status bar shows: here the transfer's result
    const std::string shown = w.interp().program().globalStrings[0];
    EXPECT_NE(shown.find("Transfer Complete"), std::string::npos) << shown;
    EXPECT_EQ(shown, w.window->statusBarWidget()->message().toStdString());
}

// The macro that turned capture on (and locked the toggle against the user) can turn it
// off again: what the host sends afterwards stays out of the file.
TEST(MacroProgram, CaptureZeroEndsTheMacrosOwnCapture) {
    MacroWindow w("capture-off", [](const fs::path&) { return "exec:cat"; });
    ASSERT_TRUE(
        w.run("PUTSESSINT(13, 0) START CAPTURE(1) ADD(\"kept^M^J\") CAPTURE(0) ADD(\"after^M^J\") "
              "PUTGLOBALINT(0, 1) END"));
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 20000));
    EXPECT_EQ(w.global(0), 1);
    auto& toggles = w.program().toggles();
    EXPECT_FALSE(toggles.on(base::Toggle::Capture));
    EXPECT_TRUE(toggles.enabled(base::Toggle::Capture));
    const std::string file = readAll(w.dir / "cap.txt");
    EXPECT_NE(file.find("kept"), std::string::npos) << file;
    EXPECT_EQ(file.find("after"), std::string::npos) << file;
}

// The peer holds the line (it takes nothing, as under XOFF) until told to: the in-memory
// line fills, SEND( waits suspended while the window goes on serving events, and
// finishes, every byte in order, once the peer reads.
TEST(MacroProgram, SendWaitsForAPeerHoldingTheLineWithoutFreezingTheWindow) {
    auto line = platform::MemoryLine::create(4096);
    std::shared_ptr<platform::SerialPort> peer = line->end(platform::MemoryLine::B);
    MacroWindow w(
        "send-held", [](const fs::path&) { return "mem:held"; },
        [line](const std::string&, const platform::LineSettings&) {
            platform::OpenResult r;
            r.port = line->end(platform::MemoryLine::A, "mem:held");
            return r;
        });
    const std::string text(200, 'q');
    ASSERT_TRUE(w.run("START s$ = \"" + text +
                      "\" i = 0 WHILE(i < 100) SEND(STRINT(i) + \"|\" + s$) i = i + 1 WEND "
                      "PUTGLOBALINT(0, i) END"));
    ASSERT_TRUE(runUntil(
        [&] { return w.program().unsent() > 0 && w.interp().running() && !w.interp().executing(); },
        20000));
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    EXPECT_TRUE(runUntil([&] { return timerFired; }, 5000)); // the window serves events
    EXPECT_TRUE(w.interp().running());
    std::string expected, got;
    for (int i = 0; i < 100; ++i)
        expected += std::to_string(i) + "|" + text;
    ASSERT_TRUE(runUntil(
        [&] {
            std::uint8_t buf[1024];
            const std::size_t n = peer->read(buf);
            got.append(buf, buf + n);
            return !w.interp().running() && got.size() >= expected.size();
        },
        60000));
    EXPECT_EQ(w.global(0), 100);
    EXPECT_EQ(got, expected);
}

// While held, the bytes the peer sends go to the macro, none to the terminal; released,
// the terminal has the line again.
TEST(MacroProgram, NextCharReadsRawBytesWhileTheMacroHoldsTheLine) {
    MacroWindow w("nextchar", [](const fs::path& dir) {
        return "exec:sh -c \"stty raw -echo; printf R; read x; printf 'raw\\001\\377!'; read y; "
               "printf '%s' \\\"$y\\\" > " +
               (dir / "after.txt").string() + "; exec cat\"";
    });
    ASSERT_TRUE(w.run("START MACROTRAP(1) c$ = \"\" DO c$ = NEXTCHAR? UNTIL(ASC(c$) == 82) "
                      "SEND(\"go^J\") s$ = \"\" "
                      "WHILE(LEN(s$) < 6) c$ = NEXTCHAR? s$ = s$ + c$ WEND "
                      "PUTGLOBALSTR(0, s$) PUTGLOBALINT(0, ASC(MID(s$, 4, 1))) "
                      "PUTGLOBALINT(1, ASC(MID(s$, 5, 1))) PUTGLOBALSTR(1, NEXTCHAR?) "
                      "MACROTRAP(0) SEND(\"done^J\") END"));
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 20000));
    EXPECT_EQ(w.interp().program().globalStrings[0], "raw\x01\xff!");
    EXPECT_EQ(w.global(0), 1);
    EXPECT_EQ(w.global(1), 255);
    EXPECT_EQ(w.interp().program().globalStrings[1], "");
    EXPECT_FALSE(w.program().lineClaimed());
    EXPECT_TRUE(runUntil([&] { return readAll(w.dir / "after.txt") == "done"; }, 20000));
}

// SENDFILE( sends through the program's one transfer owner: the protocol of the session,
// the names the macro gives, and XFER? following it, here with rz as the peer.
TEST(MacroProgram, SendFileUploadsToRz) {
    std::string data(150000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 37 + (i >> 9));
    MacroWindow w("sendfile", [&](const fs::path& dir) {
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "in");
        std::ofstream(dir / "out" / "up.bin", std::ios::binary) << data;
        // The line stays up after rz: a carrier lost at the end would stop the test in a box.
        return "exec:sh -c \"cd " + (dir / "in").string() + " && rz; exec cat >/dev/null\"";
    });
    w.window->show(); // in front: a box at the transfer's end needs no attention wait
    w.window->activateWindow();
    ASSERT_TRUE(w.run("START PUTGLOBALINT(0, RECEIVEFILE(0, \"x\")) "
                      "PUTGLOBALINT(1, SENDFILE(0, \"" +
                      (w.dir / "out" / "up.bin").string() +
                      "\")) PUTGLOBALINT(2, XFER?) PUTGLOBALINT(3, SENDFILE(0, \"again\")) "
                      "k = 1 DO k = XFER? UNTIL(k != 1) PUTGLOBALINT(4, k) END"));
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 60000));
    EXPECT_EQ(w.global(0), 0); // ZModem names its own files: RECEIVEFILE( does nothing
    EXPECT_EQ(w.global(1), 1);
    EXPECT_EQ(w.global(2), 1);
    EXPECT_EQ(w.global(3), 0); // refused while one runs: left as it was
    EXPECT_EQ(w.global(4), 0);
    EXPECT_EQ(readAll(w.dir / "in" / "up.bin"), data);
}

// SENDASCII( sends one file, a blank in its name and all, as File > Send ASCII does, through
// the one transfer owner XFER? follows; cat on the line keeps every byte it is sent.
TEST(MacroProgram, SendAsciiReachesCatByteForByte) {
    const std::string text = "first line\nsecond\twith a tab\n\n  indented\nlast, no newline";
    MacroWindow w("sendascii", [&](const fs::path& dir) {
        fs::create_directories(dir / "out");
        std::ofstream(dir / "out" / "my notes.txt", std::ios::binary) << text;
        return "exec:sh -c \"stty raw -echo; printf ready; exec cat > " +
               (dir / "got.txt").string() + "\"";
    });
    w.window->show(); // in front: a box at the transfer's end needs no attention wait
    w.window->activateWindow();
    ASSERT_TRUE(w.run("START PROMPT PWAIT(1, 300) PSTR(3, 2, \"ready\") PEND DO r = PROMPT? "
                      "UNTIL(r) PUTGLOBALINT(0, SENDASCII(0, \"" +
                      (w.dir / "out" / "my notes.txt").string() +
                      "\")) k = 1 DO k = XFER? UNTIL(k != 1) PUTGLOBALINT(1, k) END"));
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 60000));
    EXPECT_EQ(w.global(0), 1);
    EXPECT_EQ(w.global(1), 0); // complete
    EXPECT_TRUE(runUntil([&] { return readAll(w.dir / "got.txt") == text; }, 20000))
        << readAll(w.dir / "got.txt");
}

std::string screenText(app::ProgramWiring& wiring) {
    std::string all;
    for (int r = 0; r < 25; ++r)
        all += terminal::screenRowText(wiring.terminal().terminal().screen(), r, false) + "\n";
    return all;
}

// Text shown as if received, cleared again; keys typed into the focus window and the
// session's number dialled reach the line; the window moved and focused; NEW and SYSTEM.
TEST(MacroProgram, TerminalKeysAndWindowsFromAMacro) {
    MacroWindow w("keys", [](const fs::path& dir) {
        return "exec:sh -c \"stty raw -echo; printf ready; cat > " + (dir / "got.txt").string() +
               "\"";
    });
    w.window->show();
    w.window->activateWindow();
    ASSERT_TRUE(
        w.run("START PROMPT PWAIT(1, 300) PSTR(3, 2, \"ready\") PEND DO r = PROMPT? UNTIL(r) "
              "PRINT(\"shown^M^J\") PUTGLOBALINT(0, 1) "
              "WINMOVE(30, 40, 640, 480) ACTIVATE SETFOCUS(1) PUTGLOBALINT(1, GETFOCUS?) "
              "PUTGLOBALINT(2, ACTIVE?) PUTGLOBALINT(3, GETSCRCAP(8)) "
              "SENDKEY(\"Hi!\") SENDSPECKEY(0, 0, 13) PUTSESSSTR(22, \"ATDT\") DIAL(\"5551234\") "
              "ALARM HELP(\"\") PUTGLOBALINT(4, 1) END"));
    ASSERT_TRUE(runUntil([&] { return w.global(0) == 1; }, 20000));
    EXPECT_NE(screenText(*w.wiring).find("shown"), std::string::npos);
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 20000));
    EXPECT_EQ(w.global(1), 1); // the main window has the focus
    EXPECT_EQ(w.global(2), w.window->isActiveWindow() ? 1 : 0);
    EXPECT_GT(w.global(3), 0);
    EXPECT_EQ(w.window->geometry(), QRect(30, 40, 640, 480));
    // typed keys go out as the keyboard sends them, then the dial string
    EXPECT_TRUE(runUntil([&] { return readAll(w.dir / "got.txt") == "Hi!\rATDT5551234\r"; }, 20000))
        << readAll(w.dir / "got.txt");
    EXPECT_EQ(session::TextOf(w.program().session().record.dialNumber), "5551234");

    ASSERT_TRUE(w.run("CLEAR STOP END"));
    ASSERT_TRUE(runUntil([&] { return !w.interp().running() && !w.program().port(); }, 20000));
    EXPECT_EQ(screenText(*w.wiring).find("shown"), std::string::npos);
    ASSERT_TRUE(w.run("NEW SYSTEM END"));
    ASSERT_TRUE(runUntil([&] { return !w.interp().running(); }, 20000));
    EXPECT_TRUE(w.program().session().untitled()); // the default record, no name
    EXPECT_NE(readAll(w.dir / "telvora.ini").find("TfsDir="), std::string::npos);
}

} // namespace
} // namespace telvora
