// The Macro menu's file dialogs through their procedures, with the actions the main
// window gives them (ProgramWiring): comments read from each file's own field, a failed
// compile shown with its message and line, Run After Compile starting the new macro, the
// editor started from an argument vector.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "macro/compiler.h"
#include "macro/macro_dialogs.h"
#include "macro/program_builtins.h"
#include "modal_answer.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using dialogs::MemoryDialogItems;
using dialogs::Notify;
using test::readAll;
using test::runUntil;
namespace ids = macro::source_ids;

// Each test gets an emptied scratch directory with one subdirectory, sub, used as both the macro
// and the session directory, and a main window with its wiring built on it.
struct MenuRig : testing::Test {
    MenuRig() : dir(fs::temp_directory_path() / "tv-macro-menu") {
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        shell::ProgramSettings s;
        s.macroDir = dir.string();
        s.tfsDir = dir.string();
        window = std::make_unique<shell::MainWindow>(s, (dir / "telvora.ini").string());
        // The wiring is built on the window and holds it by reference; members are destroyed in
        // reverse order, so wiring, declared last, goes first and must stay declared after window.
        wiring = std::make_unique<app::ProgramWiring>(*window);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    void compile(const std::string& source) {
        // An ASSERT inside a helper returns from the helper only; the calling test carries on.
        ASSERT_TRUE(macro::compileFile((dir / source).string()).ok()) << source;
    }
    MemoryDialogItems items(const char* name) {
        // Each call makes a fresh in-memory copy of the named built-in dialog, with nothing
        // selected or typed yet.
        return MemoryDialogItems(*dialogs::builtInDialog(name));
    }
    macro::MacroActions& actions() { return wiring->macroMenu().actions(); }
    macro::Interpreter& interp() { return wiring->macros().interpreter(); }
    // Selecting in memory does not tell the procedure, so the SelectionChanged notification is
    // sent by hand, as the real list would send it.
    void select(MemoryDialogItems& d, macro::MacroFileListProcedure& p, const std::string& file) {
        const auto files = d.listItems(ids::Files);
        const auto it = std::find(files.begin(), files.end(), file);
        ASSERT_NE(it, files.end()) << file;
        d.setSelection(ids::Files, int(it - files.begin()));
        p.command(d, ids::Files, Notify::SelectionChanged);
    }

    fs::path dir;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;
};

TEST_F(MenuRig, RunDialogShowsEachFilesOwnCommentAndRunsTheChosenMacro) {
    write("LOGON.TMS", "; Logs on to the club\r\nPUTGLOBALINT(0, 7) END\r\n");
    compile("LOGON.TMS");
    // A description that fills its whole field: the byte after it is the format version.
    write("FULL.TMS", "; " + std::string(48, 'x') + "\r\nEND\r\n");
    compile("FULL.TMS");
    macro::RunMacroProcedure p(dir.string(), actions(), *window);
    auto d = items("RUNMACRO");
    p.init(d);
    // The Name field starts as the list's pattern; only compiled files are listed, sorted, each
    // with the .tmc extension the compiler gave it.
    EXPECT_EQ(d.text(ids::Name), "*.tmc");
    EXPECT_EQ(d.listItems(ids::Files), (std::vector<std::string>{"FULL.tmc", "LOGON.tmc"}));
    EXPECT_EQ(d.listItems(ids::Directories), (std::vector<std::string>{"[..]", "[sub]"}));
    select(d, p, "FULL.tmc");
    // The comment is the text after the semicolon with its leading blank kept: "; Logs on to the
    // club" reads " Logs on to the club".
    EXPECT_EQ(d.text(ids::Comment), " " + std::string(48, 'x'));
    select(d, p, "LOGON.tmc");
    EXPECT_EQ(d.text(ids::Comment), " Logs on to the club");
    // Choosing a file also copies its name into Name.
    EXPECT_EQ(d.text(ids::Name), "LOGON.tmc");

    d.setText(ids::Name, "*.x"); // a pattern lists, it runs nothing
    p.command(d, macro::runmacro_ids::Ok, Notify::Clicked);
    // *.x matches nothing here, so the list empties and the dialog stays open.
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(d.listItems(ids::Files).empty());
    d.setText(ids::Name, "LOGON"); // the list's extension is added
    p.command(d, macro::runmacro_ids::Ok, Notify::Clicked);
    EXPECT_TRUE(d.ended());
    EXPECT_TRUE(runUntil([&] { return !interp().running(); }, 20000));
    // LOGON.tmc ran: its PUTGLOBALINT(0, 7) shows in global 0 once the interpreter stops, within
    // 20 s.
    EXPECT_EQ(interp().program().globalInts[0], 7);
}

TEST_F(MenuRig, CompileErrorIsShownWithItsLineAndRunAfterCompileStartsTheMacro) {
    write("BAD.TMS", "; broken\r\na = 1\r\n  x = \"s\"\r\nEND\r\n");
    write("GOOD.TMS", "; fine\r\nPUTGLOBALINT(0, 42) END\r\n");
    // The choices object belongs to the macro menu, so what this procedure records outlives the
    // procedure.
    macro::MacroSourceChoices& choices = wiring->macroMenu().sourceChoices();
    macro::MacroSourceProcedure p(dir.string(), actions(), choices, *window);
    auto d = items("MACRO");
    p.init(d);
    EXPECT_EQ(d.listItems(ids::Files), (std::vector<std::string>{"BAD.TMS", "GOOD.TMS"}));
    // With no macro running, Run After Compile can be chosen; compare the running-macro test
    // below.
    EXPECT_TRUE(d.enabled(ids::RunAfter));
    select(d, p, "BAD.TMS");
    EXPECT_EQ(d.text(ids::Comment), " broken");

    // The progress window stays with the error: read it, then its OK.
    std::string shown;
    // Armed before the Compile click, which is handled while the box is up; returning false leaves
    // the handler to try the next modal window check.
    test::whenModal([&](QWidget* box) {
        auto* ok = box->findChild<QPushButton*>();
        auto* status = box->findChild<QLabel*>("compileStatus");
        if (!ok || !status || ok->text() != "&Ok") return false; // still compiling
        shown = status->text().toStdString();
        ok->click();
        return true;
    });
    d.setChecked(ids::RunAfter, true);
    // The tick alone is not seen until the Clicked notification reaches the procedure.
    p.command(d, ids::RunAfter, Notify::Clicked);
    p.command(d, ids::Compile, Notify::Clicked);
    // A failed compile leaves the dialog open and writes no BAD.tmc.
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(p.lastCompile().error.line, 3);
    EXPECT_NE(shown.find(macro::compileErrorText(p.lastCompile().error.code)), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Line 3: x = \"s\""), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(dir / "BAD.tmc"));

    select(d, p, "GOOD.TMS");
    p.command(d, ids::Compile, Notify::Clicked);
    // A good compile with Run After Compile on ends the dialog and starts GOOD.tmc, which stores
    // 42.
    EXPECT_TRUE(d.ended());
    EXPECT_TRUE(fs::exists(dir / "GOOD.tmc"));
    EXPECT_TRUE(runUntil([&] { return !interp().running(); }, 20000));
    EXPECT_EQ(interp().program().globalInts[0], 42);
    EXPECT_TRUE(choices.runAfterCompile); // remembered for the next use of the dialog
}

TEST_F(MenuRig, EditStartsTheEditorWithThePathAsOneArgument) {
    // No shell reads the name: blanks and a semicolon reach the editor as they are.
    window->program().settings().editor = "touch";
    macro::MacroSourceProcedure p(dir.string(), actions(), wiring->macroMenu().sourceChoices(),
                                  *window);
    auto d = items("MACRO");
    p.init(d);
    d.setText(ids::Name, "new one;x.TMS");
    p.command(d, ids::Edit, Notify::Clicked);
    EXPECT_TRUE(runUntil([&] { return fs::exists(dir / "new one;x.TMS"); }, 20000));
    // Edit leaves the dialog open.
    EXPECT_FALSE(d.ended());
}

TEST_F(MenuRig, WhileAMacroRunsTheSourceDialogSelectsItsSource) {
    // The loop waits on PROMPT?, so the macro is still running while the dialog opens; stop() at
    // the end ends it.
    write("WAIT.TMS", "; waits\r\nPROMPT PWAIT(1, 600) PEND DO i=PROMPT? UNTIL(i) END\r\n");
    compile("WAIT.TMS");
    ASSERT_TRUE(interp().start("WAIT.tmc", dir.string()));
    macro::MacroSourceProcedure p(dir.string(), actions(), wiring->macroMenu().sourceChoices(),
                                  *window);
    auto d = items("MACRO");
    p.init(d);
    // While a macro runs, Run After Compile and Debug are off, and the dialog opens on the running
    // macro's source with its comment.
    EXPECT_FALSE(d.enabled(ids::RunAfter));
    EXPECT_FALSE(d.enabled(ids::Debug));
    EXPECT_EQ(d.text(ids::Name), "WAIT.TMS");
    EXPECT_EQ(d.text(ids::Comment), " waits");
    interp().stop();
}

} // namespace
} // namespace telvora
