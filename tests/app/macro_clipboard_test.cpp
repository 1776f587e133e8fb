// End to end in the main program: a compiled macro started in the main window puts a file
// on the window system's clipboard and writes the clipboard back to a file, through the
// clipboard the macro wiring installs.
#include "app/program_wiring.h"
#include "macro/compiler.h"
#include "macro/tmc_format.h"
#include "shell/ui/main_window.h"
#include "support/event_wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

TEST(MacroClipboard, AMacroInTheMainWindowReachesTheClipboard) {
    const fs::path dir = fs::temp_directory_path() / "tv-macro-clipboard";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "in.txt", std::ios::binary) << "na\xefve";
    const auto compiled = macro::compileMacro(
        "; clipboard\r\nr = FILETOCLIP(3, \"in.txt\")\r\nIF(r) r = CLIPTOFILE(3, \"out.txt\")\r\n"
        "END\r\n");
    ASSERT_TRUE(compiled.ok());
    ASSERT_EQ(macro::writeTmcFile((dir / "clip.tmc").string(), compiled.macro),
              macro::WriteError::None);

    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.macroDir = dir.string();
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    auto& macros = wiring.macros();
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(macros.interpreter().start("clip.tmc", dir.string()));
    test::runUntil([&] { return !macros.interpreter().running(); }, 10000);
    EXPECT_FALSE(macros.interpreter().running());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "na\u00efve");
    std::ifstream out(dir / "out.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "na\xefve");
}

} // namespace
} // namespace telvora
