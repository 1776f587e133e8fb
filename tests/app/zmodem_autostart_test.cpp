// End to end in the main program: in a terminal session whose protocol is ZModem, a
// sender that starts on the line (sz on the session's pty) starts our receiver without any
// menu; the files arrive and the terminal is back in its state afterwards.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::readAll;

TEST(ZmodemAutoStart, SzInTheTerminalStartsOurReceiver) {
    const fs::path dir = fs::temp_directory_path() / "tv-zmodem-autostart";
    fs::remove_all(dir);
    fs::create_directories(dir / "down");
    std::string data(300000, '\0');
    std::mt19937 rng(7);
    for (char& c : data)
        c = static_cast<char>(rng());
    std::ofstream(dir / "random.bin", std::ios::binary) << data;

    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = (dir / "down").string();
    // The line is a shell that greets, sends the file and then answers like a host would.
    settings.ports[0] = "exec:sh -c \"echo hello; sz " + (dir / "random.bin").string() +
                        "; echo after-transfer; exec cat\"";
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    auto& transfers = wiring.transfers();
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.protocol = 7; // ZModem
    c.fileName = "zmodem.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(window.program().port());

    bool started = false;
    test::runUntil(
        [&] {
            started = started || transfers.running();
            return started && !transfers.running() && fs::exists(dir / "down" / "random.bin");
        },
        30000);
    EXPECT_TRUE(started);
    EXPECT_FALSE(transfers.running());
    EXPECT_EQ(readAll(dir / "down" / "random.bin"), data);
    EXPECT_EQ(window.program().activity().state, shell::state::Terminal);
    EXPECT_TRUE(window.program().toggles().enabled(base::Toggle::Start));
}

} // namespace
} // namespace telvora
