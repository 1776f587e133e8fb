// The program-driving macro built-ins in the main window as telvora builds it, with the
// session on an exec: line: SEND( reaches the peer through the program's sender, the
// connection and transfer states and the session fields are the program's own.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "macro/compiler.h"
#include "macro/program_builtins.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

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
    window.command(203); // Start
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

} // namespace
} // namespace telvora
