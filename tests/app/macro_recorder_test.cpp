// The recorder in the main window as telvora wires it, against a scripted host on an
// exec: line: keys typed into the terminal window are recorded with the prompts the host
// showed, the recording is compiled at its end, and the compiled macro replayed against
// a fresh host sends the same commands and reaches the same end.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "dialogs/dialog_template.h"
#include "macro/macro_dialogs.h"
#include "modal_answer.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "terminal/ui/terminal_widget.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::runUntil;

// A small host: the banner after the first Enter, its own echo, a prompt "C>", a listing,
// a question whose prompt holds quotes, carets, tildes and control bytes, and a log of the
// commands it was given. A hang-up (telvora --run-macro exits right after the macro's last
// SEND) does not cut short what the line has already delivered: that is still logged.
constexpr const char* kHost = R"(import os, signal, sys
signal.signal(signal.SIGHUP, lambda *a: None)
log = open(sys.argv[1], "a")
def out(b): os.write(1, b)
line = b""
greeted = False
while True:
    b = os.read(0, 1)
    if not b: break
    if b not in (b"\r", b"\n"):
        out(b); line += b; continue
    out(b"\r\n")
    cmd = line.decode(); line = b""
    log.write(cmd + "\n"); log.flush()
    if not greeted: greeted = True; out(b"Welcome\r\nC>")
    elif cmd == "dir": out(b"A.TXT\r\nB.TXT\r\nC>")
    elif cmd == "ask": out(b'Say "yes" ^ ~ \x01\x02ok>')
    elif cmd == "yes": out(b"thanks\r\nC>")
    elif cmd == "exit": out(b"bye\r\n")
    else: out(b"?\r\nC>")
)";

struct RecorderRig {
    explicit RecorderRig(const fs::path& d) : dir(d), log(d / "host.log") {
        std::ofstream(dir / "host.py") << kHost;
        shell::ProgramSettings s;
        s.tfsDir = dir.string();
        s.macroDir = dir.string();
        s.ports[0] = "exec:python3 " + (dir / "host.py").string() + " " + log.string();
        window = std::make_unique<shell::MainWindow>(s, (dir / "telvora.ini").string());
        wiring = std::make_unique<app::ProgramWiring>(*window);
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.fileName = "BBS.TSF";
        c.directory = dir.string();
        window->program().applySession(c);
        // on disk too, so the recorded OPEN( opens it again when the macro is replayed
        session::SaveCurrentSessionAs(c, "BBS.TSF", dir.string(), nullptr);
    }

    std::string cursorLine() {
        const auto& screen = wiring->terminal().terminal().screen();
        const int line = screen.cursorLine();
        return std::string(reinterpret_cast<const char*>(screen.chars(line)),
                           std::size_t(screen.cursorColumn()));
    }
    std::string screenText() {
        const auto& screen = wiring->terminal().terminal().screen();
        std::string all;
        for (int l = std::max(0, screen.cursorLine() - 4); l <= screen.cursorLine(); ++l)
            all += std::string(reinterpret_cast<const char*>(screen.chars(l)),
                               std::size_t(screen.lineWidth(l))) +
                   "|\n";
        return all;
    }
    void type(const std::string& text) {
        QWidget* view = wiring->terminal().widget()->view();
        for (char c : text) {
            if (c == '\r')
                QTest::keyClick(view, Qt::Key_Return);
            else
                QTest::keyClicks(view, QString(QChar(c)));
        }
    }
    bool prompted(const std::string& prompt) {
        const bool ok = runUntil([&] { return cursorLine() == prompt; }, 20000);
        EXPECT_TRUE(ok) << "cursor line: " << cursorLine() << " log: " << readAll(log)
                        << " screen: " << screenText();
        return ok;
    }

    fs::path dir, log;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;
};

const std::string kHostilePrompt = "Say \"yes\" ^ ~ \x01\x02ok>";

TEST(MacroRecorder, RecordsTypedCommandsAndReplaysThemAgainstTheSameHost) {
    const fs::path dir = fs::temp_directory_path() / "tv-macro-recorder";
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecorderRig rig(dir);
    auto& program = rig.window->program();
    auto& menu = rig.wiring->macroMenu();

    rig.window->command(shell::cmd::MacroRecorder);
    ASSERT_TRUE(menu.recorder().recording());
    EXPECT_EQ(menu.recorder().path(), (dir / "BBS.TMS").string());
    EXPECT_FALSE(program.menus().enabled(shell::cmd::MacroRun));
    EXPECT_FALSE(program.menus().enabled(shell::cmd::MacroFiles));
    rig.window->command(shell::cmd::StartSession); // Start
    ASSERT_TRUE(program.port());
    // keys reach the line once the session is in the terminal state
    ASSERT_TRUE(
        runUntil([&] { return program.activity().state == shell::state::Terminal; }, 20000));
    rig.type("\r");
    ASSERT_TRUE(rig.prompted("C>"));
    rig.type("dir\r");
    ASSERT_TRUE(
        runUntil([&] { return readAll(rig.log).find("dir\n") != std::string::npos; }, 20000));
    ASSERT_TRUE(rig.prompted("C>"));
    rig.type("ask\r");
    ASSERT_TRUE(rig.prompted(kHostilePrompt));
    rig.type("yes\r");
    ASSERT_TRUE(rig.prompted("C>"));
    rig.type("exit\r");
    ASSERT_TRUE(
        runUntil([&] { return readAll(rig.log).find("exit\n") != std::string::npos; }, 20000));

    // The end dialog as the user answers it: OK with the name offered, compile checked.
    std::string offered;
    menu.runDialog = [&](const char* name, dialogs::DialogProcedure& p) {
        EXPECT_STREQ(name, "MACROREC");
        dialogs::MemoryDialogItems d(*dialogs::builtInDialog(name));
        p.init(d);
        offered = d.text(macro::recorded_ids::Name);
        EXPECT_TRUE(d.checked(macro::recorded_ids::Compile));
        p.command(d, macro::recorded_ids::Ok, dialogs::Notify::Clicked);
        return d.result();
    };
    rig.window->command(shell::cmd::MacroRecorder);
    EXPECT_FALSE(menu.recorder().recording());
    EXPECT_EQ(offered, "BBS.TMS");
    EXPECT_TRUE(program.menus().enabled(shell::cmd::MacroRun));
    const std::string source = readAll(dir / "BBS.TMS");
    EXPECT_NE(source.find("PSTR(2,1,\"C>\")\r\nPEND\r\nDO i=PROMPT? UNTIL(i)\r\nSEND(\"dir^M\")"),
              std::string::npos)
        << source;
    EXPECT_NE(source.find("PSTR(2,1,\"Say \"\"yes\"\" ^^ ~~ ^A^Bok>\")\r\nPEND\r\n"
                          "DO i=PROMPT? UNTIL(i)\r\nSEND(\"yes^M\")"),
              std::string::npos)
        << source;
    ASSERT_TRUE(fs::exists(dir / "BBS.tmc")) << source;
    const std::string recorded = readAll(rig.log);

    // Replayed against a fresh host: the session is opened again by the macro itself.
    program.disconnect();
    ASSERT_TRUE(runUntil([&] { return !program.port(); }, 20000));
    fs::remove(rig.log);
    auto& interp = rig.wiring->macros().interpreter();
    ASSERT_TRUE(interp.start("BBS.tmc", dir.string()));
    EXPECT_TRUE(runUntil([&] { return !interp.running(); }, 60000));
    EXPECT_TRUE(runUntil([&] { return readAll(rig.log) == recorded; }, 20000));
    EXPECT_EQ(readAll(rig.log), recorded);
    EXPECT_EQ(recorded, "\ndir\nask\nyes\nexit\n");
}

// Recorded in a session that connects on open, the macro opens that session itself when
// telvora --run-macro replays it: OPEN( starts it once (the open, not a second press of
// Start that would stop it again), the preamble sees it on line, and the host receives
// exactly the replies the user typed.
TEST(MacroRecorder, ARecordingInAConnectOnOpenSessionReplaysThroughRunMacro) {
    const fs::path dir = fs::temp_directory_path() / "tv-macro-recorder-replay";
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecorderRig rig(dir);
    auto& program = rig.window->program();
    auto& menu = rig.wiring->macroMenu();
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.connectOnOpen = 1;
    c.fileName = "REC.TSF";
    c.directory = dir.string();
    ASSERT_TRUE(session::SaveCurrentSessionAs(c, "REC.TSF", dir.string(), nullptr));
    program.openSession(c, true); // as File > Open Session opens it: connected at once
    ASSERT_TRUE(
        runUntil([&] { return program.activity().state == shell::state::Terminal; }, 20000));

    rig.window->command(shell::cmd::MacroRecorder); // connected: the preamble comes first
    ASSERT_TRUE(menu.recorder().recording());
    rig.type("\r");
    ASSERT_TRUE(rig.prompted("C>"));
    rig.type("dir\r");
    ASSERT_TRUE(rig.prompted("C>"));
    rig.type("ask\r");
    ASSERT_TRUE(rig.prompted(kHostilePrompt));
    rig.type("yes\r");
    ASSERT_TRUE(rig.prompted("C>"));
    rig.type("exit\r");
    ASSERT_TRUE(
        runUntil([&] { return readAll(rig.log).find("exit\n") != std::string::npos; }, 20000));
    menu.runDialog = [&](const char* name, dialogs::DialogProcedure& p) {
        dialogs::MemoryDialogItems d(*dialogs::builtInDialog(name));
        p.init(d);
        p.command(d, macro::recorded_ids::Ok, dialogs::Notify::Clicked); // compile checked
        return d.result();
    };
    rig.window->command(shell::cmd::MacroRecorder);
    const std::string source = readAll(dir / "REC.TMS");
    EXPECT_EQ(source.find("OPEN(\"REC.TSF\",\"\",1)  START\r\n"), 56u) << source;
    ASSERT_TRUE(fs::exists(dir / "REC.tmc")) << source;
    const std::string recorded = readAll(rig.log);
    ASSERT_EQ(recorded, "\ndir\nask\nyes\nexit\n");

    program.disconnect();
    ASSERT_TRUE(runUntil([&] { return !program.port(); }, 20000));
    fs::remove(rig.log);
    std::ofstream(dir / "run.ini")
        << "[Telvora]\nTfsDir=" << dir.string() << "\nMacroDir=" << dir.string()
        << "\n[Ports]\nCOM1=exec:python3 " << (dir / "host.py").string() << " " << rig.log.string()
        << "\n";
    const std::string cmd = "env -u DISPLAY -u QT_QPA_PLATFORM timeout 120 " +
                            std::string(TELVORA_EXE) + " --config " + (dir / "run.ini").string() +
                            " --run-macro " + (dir / "REC.tmc").string() + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(dir / "out.txt");
    EXPECT_EQ(readAll(rig.log), recorded) << readAll(dir / "out.txt");
}

TEST(MacroRecorder, NameTakenNineTimesOverIsRefused) {
    const fs::path dir = fs::temp_directory_path() / "tv-macro-recorder-names";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "BBS.TMS") << "x";
    for (char d = '1'; d <= '9'; ++d)
        std::ofstream(dir / (std::string("BBS") + d + ".TMS")) << "x";
    RecorderRig rig(dir);
    std::vector<std::string> shown;
    // the refusal's box, read and closed as the user would
    test::whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return false;
        shown.push_back(box->text().toStdString());
        box->accept();
        return true;
    });
    rig.window->command(shell::cmd::MacroRecorder);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Unable to Create File"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("BBS9.TMS"), std::string::npos) << shown[0];
    EXPECT_FALSE(rig.wiring->macroMenu().recorder().recording());
    EXPECT_TRUE(rig.window->program().menus().enabled(shell::cmd::MacroRun));
}

} // namespace
} // namespace telvora
