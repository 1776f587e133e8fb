// The debugger window in the main window as telvora wires it: STEP in a macro compiled
// with debug words opens it; Step shows each next source line and the assignments, Run
// goes on to the next STEP, Halt stops a paused macro and one inside a message box.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "macro/program_builtins.h"
#include "modal_answer.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

constexpr int kStep = 1402, kRun = 1401, kHalt = 2, kLine = 2000;

struct DebuggerRig : testing::Test {
    DebuggerRig() : dir(fs::temp_directory_path() / "tv-macro-debugger") {
        fs::remove_all(dir);
        fs::create_directories(dir);
        shell::ProgramSettings s;
        s.macroDir = dir.string();
        s.tfsDir = dir.string();
        window = std::make_unique<shell::MainWindow>(s, (dir / "telvora.ini").string());
        wiring = std::make_unique<app::ProgramWiring>(*window);
    }
    // Writes NAME.TMS, compiles it with debug words and starts it.
    void start(const std::string& name, const std::string& source) {
        std::ofstream(dir / (name + ".TMS"), std::ios::binary) << source;
        macro::CompileOptions o;
        o.debug = true;
        const auto r = macro::compileFile((dir / (name + ".TMS")).string(), o);
        ASSERT_TRUE(r.ok()) << r.error.line << " " << r.error.lineText;
        ASSERT_TRUE(interp().start(name + ".tmc", dir.string()));
    }
    macro::Interpreter& interp() { return wiring->macros().interpreter(); }
    dialogs::BuiltDialog* debugger() { return wiring->macroMenu().debugger(); }
    std::string text(int id) { return debugger() ? debugger()->text(id) : "<closed>"; }
    void press(int id) { qobject_cast<QAbstractButton*>(debugger()->widget(id))->click(); }
    bool shows(const std::string& line) {
        const bool ok = runUntil([&] { return text(kLine) == line; }, 20000);
        EXPECT_TRUE(ok) << "shown: " << text(kLine);
        return ok;
    }

    fs::path dir;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;
};

TEST_F(DebuggerRig, StepShowsLinesAndAssignmentsRunGoesOnHaltStops) {
    start("DBG", "a = 1\r\nSTEP\r\n   b = 2\r\n\tc$ = \"hi\"\r\nd = a + b\r\nSTEP\r\n"
                 "PUTGLOBALINT(0, d)\r\nSTEP\r\nPUTGLOBALINT(1, 5)\r\nEND\r\n");
    ASSERT_TRUE(runUntil([&] { return debugger() != nullptr; }, 20000));
    EXPECT_EQ(interp().debugMode(), 2);
    // The line shown is the statement that runs next: each Step runs exactly that one
    // statement (one new assignment) and shows the one after it.
    ASSERT_TRUE(shows("b = 2")); // the statement after STEP, leading blanks skipped
    EXPECT_EQ(text(2001), "");
    press(kStep);
    ASSERT_TRUE(shows("c$ = \"hi\""));
    EXPECT_EQ(text(2001), "B = 2");
    EXPECT_EQ(text(2002), "");
    press(kStep);
    ASSERT_TRUE(shows("d = a + b"));
    EXPECT_EQ(text(2001), "C$ = \"hi\"");
    EXPECT_EQ(text(2002), "B = 2");
    EXPECT_EQ(text(2003), "");
    press(kStep);
    ASSERT_TRUE(shows("STEP"));
    EXPECT_EQ(text(2001), "D = 3");
    EXPECT_EQ(text(2002), "C$ = \"hi\"");
    EXPECT_EQ(text(2003), "B = 2");
    press(kStep); // the second STEP does nothing while the window is open
    ASSERT_TRUE(shows("PUTGLOBALINT(0, d)"));
    EXPECT_EQ(interp().program().globalInts[0], 0); // paused: nothing ran on its own

    // Run closes the window; the macro runs freely to its next STEP, which opens it again
    // on the statement after that STEP.
    press(kRun);
    ASSERT_TRUE(runUntil([&] { return interp().program().globalInts[0] == 3; }, 20000));
    ASSERT_TRUE(runUntil([&] { return debugger() != nullptr; }, 20000));
    ASSERT_TRUE(shows("PUTGLOBALINT(1, 5)"));

    press(kHalt);
    EXPECT_TRUE(runUntil([&] { return !interp().running() && !debugger(); }, 20000));
    EXPECT_EQ(interp().program().globalInts[1], 0); // the line shown never ran
    EXPECT_EQ(interp().debugMode(), 0);
}

// ALERT('s box is shown without a nested event loop: a halt while it is up ends the macro
// at once, the box goes with it, and the statement after ALERT( never runs.
TEST_F(DebuggerRig, HaltWhileABoxIsUpStopsTheMacroAndClosesTheBox) {
    bool halted = false, boxClosed = false;
    test::whenModal([&](QWidget* w) {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(w);
        if (!box || !debugger()) return false;
        press(kHalt);
        halted = runUntil([&] { return !interp().running(); }, 20000);
        boxClosed = runUntil([&] { return box.isNull() || !box->isVisible(); }, 20000);
        if (box) box->accept();
        return true;
    });
    start("BOX", "STEP\r\nx = 1\r\nALERT(\"wait\")\r\nPUTGLOBALINT(2, 9)\r\nEND\r\n");
    ASSERT_TRUE(runUntil([&] { return debugger() != nullptr; }, 20000));
    ASSERT_TRUE(shows("x = 1"));
    press(kStep);
    ASSERT_TRUE(shows("ALERT(\"wait\")"));
    press(kStep); // runs ALERT: the box opens and the macro waits for its answer
    EXPECT_TRUE(runUntil([&] { return !interp().running(); }, 20000));
    EXPECT_TRUE(runUntil([&] { return halted && boxClosed; }, 20000));
    EXPECT_FALSE(debugger());
    EXPECT_EQ(interp().program().globalInts[2], 0);
}

// A STEP inside a loop opens the window on every pass that reaches it, each time naming
// the statement after it; Step goes round through UNTIL( and back to the body's first line.
TEST_F(DebuggerRig, StepInsideALoopShowsTheNextLineOnEveryPass) {
    start("LOOP", "n = 0\r\nDO\r\n  STEP\r\n  n = n + 1\r\nUNTIL(n == 4)\r\n"
                  "PUTGLOBALINT(0, n)\r\nEND\r\n");
    auto opensAt = [&](int n) {
        EXPECT_TRUE(runUntil([&] { return debugger() != nullptr; }, 20000));
        EXPECT_TRUE(shows("n = n + 1"));
        EXPECT_EQ(interp().intVariable("N"), n);
    };
    auto stepShows = [&](const std::string& line, int n) {
        press(kStep);
        EXPECT_TRUE(shows(line));
        EXPECT_EQ(interp().intVariable("N"), n);
    };
    auto run = [&] {
        press(kRun);
        EXPECT_TRUE(runUntil([&] { return !debugger(); }, 20000));
    };
    opensAt(0); // pass 1
    stepShows("UNTIL(n == 4)", 1);
    stepShows("STEP", 1);      // back at the body's first line, not at DO
    stepShows("n = n + 1", 1); // pass 2: STEP does nothing while the window is open
    run();
    opensAt(2); // pass 3
    run();
    opensAt(3); // pass 4
    stepShows("UNTIL(n == 4)", 4);
    stepShows("PUTGLOBALINT(0, n)", 4); // out of the loop
    run();
    ASSERT_TRUE(runUntil([&] { return !interp().running(); }, 20000));
    EXPECT_EQ(interp().program().globalInts[0], 4);
}

TEST_F(DebuggerRig, WithoutDebugWordsStepDoesNothingAndAMissingSourceIsReported) {
    std::ofstream(dir / "PLAIN.TMS") << "STEP\r\nPUTGLOBALINT(0, 1)\r\nEND\r\n";
    ASSERT_TRUE(macro::compileFile((dir / "PLAIN.TMS").string()).ok());
    ASSERT_TRUE(interp().start("PLAIN.tmc", dir.string()));
    EXPECT_TRUE(runUntil([&] { return !interp().running(); }, 20000));
    EXPECT_EQ(interp().program().globalInts[0], 1);
    EXPECT_FALSE(debugger());

    // Compiled with debug words, its source gone: 1500 with the path, and it runs on.
    std::string shown;
    test::whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return false;
        shown = box->text().toStdString();
        box->accept();
        return true;
    });
    std::ofstream(dir / "GONE.TMS") << "STEP\r\nPUTGLOBALINT(0, 2)\r\nEND\r\n";
    macro::CompileOptions o;
    o.debug = true;
    ASSERT_TRUE(macro::compileFile((dir / "GONE.TMS").string(), o).ok());
    fs::remove(dir / "GONE.TMS");
    ASSERT_TRUE(interp().start("GONE.tmc", dir.string()));
    EXPECT_TRUE(runUntil([&] { return !interp().running(); }, 20000));
    EXPECT_EQ(interp().program().globalInts[0], 2);
    EXPECT_NE(shown.find("Cannot open file"), std::string::npos) << shown;
    EXPECT_NE(shown.find("GONE.tms"), std::string::npos) << shown;
}

} // namespace
} // namespace telvora
