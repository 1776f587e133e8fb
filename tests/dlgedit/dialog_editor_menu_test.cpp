// System > Dialog Editor in telvora's main window starts the tvdlged of the build tree
// (found beside the program as an installed one is), with the settings file's name.
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace telvora::shell {
namespace {

namespace fs = std::filesystem;

// Processes running the program at exe, with their command lines.
std::map<int, std::string> running(const fs::path& exe) {
    std::map<int, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (fs::read_symlink(e.path() / "exe", ec) != exe || ec) continue;
        std::ifstream in(e.path() / "cmdline", std::ios::binary);
        std::string cmd{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (char& c : cmd)
            if (c == '\0') c = ' ';
        out[std::stoi(name)] = cmd;
    }
    return out;
}

TEST(DialogEditorMenu, StartsTvdlgedFromTheBuildTree) {
    const fs::path exe = fs::canonical(fs::path(TELVORA_BINARY_DIR) / "tools/dlgedit/tvdlged");
    const auto before = running(exe);
    MainWindow w(ProgramSettings{}, "/nonexistent/dlgedit-menu-test.ini");
    w.command(shell::cmd::ToolDialogEditor);
    int started = 0;
    std::string cmd;
    // Started detached: wait (generously) until it shows up among the processes.
    for (int i = 0; i < 200 && started == 0; ++i) {
        for (const auto& [pid, c] : running(exe))
            if (!before.contains(pid) && c.find("dlgedit-menu-test.ini") != std::string::npos) {
                started = pid;
                cmd = c;
            }
        if (started == 0) QTest::qWait(50);
    }
    ASSERT_NE(started, 0) << "tvdlged did not start";
    EXPECT_NE(cmd.find("--config /nonexistent/dlgedit-menu-test.ini"), std::string::npos) << cmd;
    ::kill(started, SIGTERM);
}

} // namespace
} // namespace telvora::shell
