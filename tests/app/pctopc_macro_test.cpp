// PCTOPC( from macro source in the main window as telvora builds it, against tvhost
// started by the session's own exec: line ("tvhost --line -"): the session started while
// a macro runs logs on at the first try, with nothing of the logon echoed back, and keeps
// the link for the macro's operations.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "macro/program_builtins.h"
#include "pctopc/copy_dialogs.h"
#include "pctopc/packet.h"
#include "platform/dos_names.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::readAll;
using test::runUntil;

std::string pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 131 + seed);
    return s;
}

// The macro keeps its numbers in the global integers and its texts in found.txt.
constexpr const char* kMacro = R"(c$ = "" f$ = "" g$ = "" s$ = "" e$ = "x" n = 0 t = 0
h = FOPEN(4097, "found.txt")
r = PCTOPC(5, 0, c$) PUTGLOBALINT(0, r) x = FWRITELN(h, c$)
x = PCTOPC(10, 0, "*.*")
x = PCTOPC(13, 0, f$) x = PCTOPC(13, 0, g$) x = PCTOPC(13, 0, e$) x = PCTOPC(12, 0, s$)
x = FWRITELN(h, f$) x = FWRITELN(h, g$) x = FWRITELN(h, "[" + e$ + "]") x = FWRITELN(h, s$)
x = PCTOPC(3, n, "REPORT.BIN") x = PCTOPC(2, t, "REPORT.BIN")
PUTGLOBALINT(1, n) PUTGLOBALINT(2, t)
r = PCTOPC(0, 1, "REPORT.BIN") PUTGLOBALINT(3, r)
r = PCTOPC(7, 0, "NOPE.TXT") PUTGLOBALINT(4, r)
r = PCTOPC(1, 0, "up.txt") PUTGLOBALINT(5, r)
r = PCTOPC(8, 0, "NEWDIR") r = r + PCTOPC(4, 0, "NEWDIR") PUTGLOBALINT(6, r)
r = PCTOPC(5, 0, c$) x = FWRITELN(h, c$)
FCLOSE(h)
PUTGLOBALINT(7, 1)
END
)";

TEST(PcToPcMacro, OperationsAgainstTvhostOnTheSessionsExecLine) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "app-pctopc-macro";
    fs::remove_all(dir);
    fs::create_directories(dir / "host" / "DOCS");
    fs::create_directories(dir / "local");
    const std::string report = pattern(30000, 7), up = pattern(5000, 3);
    std::ofstream(dir / "host" / "REPORT.BIN", std::ios::binary) << report;
    std::ofstream(dir / "host" / "ZED.TXT", std::ios::binary) << "z";
    std::ofstream(dir / "local" / "up.txt", std::ios::binary) << up;
    std::ofstream(dir / "BHOSTARO.BAT", std::ios::binary) << "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r";
    struct stat st {};
    ASSERT_EQ(::stat((dir / "host" / "REPORT.BIN").c_str(), &st), 0);
    const auto stamp = platform::fromDosDateTime(platform::toDosDateTime(st.st_mtime));
    ASSERT_TRUE(stamp);
    ASSERT_EQ(::chdir((dir / "local").c_str()), 0); // the macro's local side

    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.ports[0] = std::string("exec:") + TVHOST + " --start " +
                        (dir / "BHOSTARO.BAT").string() + " --drive C=" + (dir / "host").string() +
                        " --line -";
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    std::string received;
    auto& program = window.program();
    auto seen = program.onLineEvent;
    program.onLineEvent = [&](shell::Program::LineEvent e, std::span<const std::uint8_t> b) {
        if (e == shell::Program::LineEvent::Received) received.append(b.begin(), b.end());
        if (seen) seen(e, b);
    };
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.sessionType = 2; // PC to PC
    session::SetText(c.record.logonPassword, "plumb");
    c.fileName = "pctopc.tsf";
    program.applySession(c);

    // The copy that asks for it shows the progress window while its blocks come in.
    std::string progressSeen;
    wiring.pcToPc().controller().stepped.add([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<dialogs::BuiltDialog*>(w);
                d && d->isVisible() && d->dialogTemplate().name == "PCPCXFFILEL")
                progressSeen = d->text(pctopc::progress_id::Name);
    });
    macro::CompileResult m = macro::compileMacro(kMacro);
    ASSERT_TRUE(m.ok());
    auto& interp = wiring.macros().interpreter();
    ASSERT_TRUE(interp.startCompiled(m.macro, "pctopc.tmc"));
    window.command(shell::cmd::StartSession); // started while the macro runs
    ASSERT_TRUE(program.port());
    ASSERT_TRUE(runUntil([&] { return !interp.running(); }, 60000));

    const auto& g = interp.program();
    ASSERT_EQ(g.globalInts[7], 1) << "the macro did not run to its end";
    // The first logon was answered, and the first byte back was the host's own ACK.
    EXPECT_EQ(wiring.pcToPc().controller().logonAttempts(), 1);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(static_cast<std::uint8_t>(received[0]), pctopc::kAck);
    EXPECT_EQ(wiring.pcToPc().fileManager(), nullptr); // a macro's session has no window

    EXPECT_EQ(g.globalInts[0], 0);
    // Current directory, the two files, nothing after the last, the subdirectory, and the
    // current directory after the change.
    EXPECT_EQ(readAll(dir / "local" / "found.txt"),
              "C:\\\r\nREPORT.BIN\r\nZED.TXT\r\n[]\r\nDOCS\r\nC:\\NEWDIR\r\n");
    EXPECT_EQ(g.globalInts[1], 30000);
    EXPECT_EQ(g.globalInts[2], static_cast<std::int32_t>(*stamp));
    EXPECT_EQ(g.globalInts[3], 0);
    EXPECT_EQ(readAll(dir / "local" / "report.bin"), report);
    EXPECT_EQ(progressSeen, "report.bin");
    EXPECT_EQ(g.globalInts[4], 1602); // no such remote file
    EXPECT_EQ(g.globalInts[5], 0);
    EXPECT_EQ(readAll(dir / "host" / "UP.TXT"), up);
    EXPECT_EQ(g.globalInts[6], 0);
    EXPECT_TRUE(fs::is_directory(dir / "host" / "NEWDIR"));
    EXPECT_TRUE(wiring.pcToPc().running()); // the link stays until the session ends

    // While the carrier is in doubt an operation does nothing: no directory is made.
    auto& activity = program.activity();
    activity.savedState = activity.state;
    activity.state = shell::state::CarrierCheck;
    activity.stateDeadline = activity.stateClock + 100000;
    macro::CompileResult doubt = macro::compileMacro("r = PCTOPC(8, 0, \"DOUBT\") END");
    ASSERT_TRUE(doubt.ok());
    ASSERT_TRUE(interp.startCompiled(doubt.macro, "doubt.tmc"));
    ASSERT_TRUE(runUntil([&] { return !interp.running(); }, 20000));
    EXPECT_FALSE(fs::exists(dir / "host" / "NEWDIR" / "DOUBT")); // the remote is in NEWDIR
    activity.state = activity.savedState;

    window.command(shell::cmd::StartSession); // Stop
    ASSERT_TRUE(runUntil([&] { return !wiring.pcToPc().running(); }, 20000));
}

} // namespace
} // namespace telvora
