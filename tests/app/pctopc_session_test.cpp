// End to end in the main program: a PC-to-PC session whose line leads to tvhost on a
// pty. Start claims the line, logs on and opens the file manager over it; a copy
// made there arrives byte for byte; Exit ends the link and the connection. Over the
// built-in modem the link waits for the call to connect.
#include "app/modem_wiring.h"
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "host_rig.h"
#include "pctopc/results.h"
#include "pctopc/ui/file_manager_window.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::readAll;
using test::runUntil;
constexpr int kWaitMs = 30000;

// Copies the host's file NAME into the download directory through the file manager.
bool copyFromHost(pctopc::ui::FileManagerWindow* fm, const std::string& name) {
    fm->model().remoteSelected = {name};
    return fm->model().copy(pctopc::Side::Remote) &&
           runUntil([&] { return !fm->model().running(); }, kWaitMs) &&
           fm->model().lastResult() == pctopc::kOk;
}

TEST(PcToPcSession, StartOpensTheFileManagerOverTheLine) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "app-pctopc";
    fs::remove_all(dir);
    fs::create_directories(dir / "host");
    fs::create_directories(dir / "down");
    std::string data(50000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 7);
    std::ofstream(dir / "host" / "REPORT.BIN", std::ios::binary) << data;
    std::ofstream(dir / "BHOSTARO.BAT", std::ios::binary) << "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r";

    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = (dir / "down").string();
    test::HostLine host(dir);
    ASSERT_TRUE(host.ok()) << host.error();
    settings.ports[0] = host.linePath();
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.sessionType = 2; // PC to PC
    session::SetText(c.record.logonPassword, "plumb");
    c.fileName = "pctopc.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(window.program().port());

    ASSERT_TRUE(runUntil([&] { return wiring.pcToPc().fileManager() != nullptr; }, kWaitMs));
    auto* fm = wiring.pcToPc().fileManager();
    EXPECT_TRUE(window.program().lineClaimed());
    ASSERT_TRUE(runUntil(
        [&] { return !fm->model().running() && !fm->model().remote().files.empty(); }, kWaitMs));
    EXPECT_EQ(fm->model().privilege(), 3);
    EXPECT_EQ(fm->model().remote().files, std::vector<std::string>{"REPORT.BIN"});
    EXPECT_EQ(session::TextOf(window.program().session().record.logonPassword), "plumb");

    ASSERT_TRUE(copyFromHost(fm, "REPORT.BIN")) << fm->model().lastResult();
    EXPECT_EQ(readAll(dir / "down" / "report.bin"), data);

    fm->reject(); // E&xit
    ASSERT_TRUE(runUntil([&] { return !wiring.pcToPc().running(); }, kWaitMs));
    EXPECT_FALSE(window.program().lineClaimed());
    EXPECT_FALSE(window.program().port()); // a local connection is closed with the link
}

// The same link with the built-in modem on COM1: the session dials, the phone book puts
// tvhost on the far end, and the link starts only once the call is connected.
TEST(PcToPcSession, OverTheModemTheLinkStartsOnceTheCallIsConnected) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "app-pctopc-modem";
    fs::remove_all(dir);
    fs::create_directories(dir / "host");
    fs::create_directories(dir / "down");
    const std::string data = "a report that came over the telephone\r\n";
    std::ofstream(dir / "host" / "CALL.TXT", std::ios::binary) << data;
    std::ofstream(dir / "BHOSTARO.BAT", std::ios::binary) << "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r";
    const fs::path ini = dir / "telvora.ini";
    std::ofstream(ini) << "[Phone Book]\n5550199=exec:" << TVHOST << " --start "
                       << (dir / "BHOSTARO.BAT").string()
                       << " --drive C=" << (dir / "host").string() << " --line -\n";
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = (dir / "down").string();
    settings.ports[0] = "modem:";
    shell::MainWindow window(settings, ini.string());
    app::ProgramWiring wiring(window);
    session::CurrentSession c;
    c.record.connectLocal = 0;
    c.record.sessionType = 2; // PC to PC
    session::SetText(c.record.hostaroPhone, "5550199");
    session::SetText(c.record.logonPassword, "plumb");
    c.fileName = "pctopc-modem.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);

    ASSERT_TRUE(runUntil([&] { return wiring.pcToPc().fileManager() != nullptr; }, 60000));
    EXPECT_EQ(window.program().activity().connection, shell::ConnectionKind::Modem);
    auto* fm = wiring.pcToPc().fileManager();
    ASSERT_TRUE(runUntil(
        [&] { return !fm->model().running() && !fm->model().remote().files.empty(); }, kWaitMs));
    EXPECT_EQ(fm->model().remote().files, std::vector<std::string>{"CALL.TXT"});
    ASSERT_TRUE(copyFromHost(fm, "CALL.TXT")) << fm->model().lastResult();
    EXPECT_EQ(readAll(dir / "down" / "call.txt"), data);

    // Exit hangs the call up through the modem (the session's commands set &D0: the port
    // closing alone would leave the modem on line), then closes the line.
    std::string sent;
    test::recordLine(window.program(), shell::Program::LineEvent::Sent, sent);
    fm->reject(); // E&xit
    ASSERT_TRUE(runUntil([&] { return !wiring.pcToPc().running(); }, kWaitMs));
    // The dialer reads the modem's answers while it hangs up, then nobody holds the line.
    ASSERT_TRUE(runUntil([&] { return !window.program().port(); }, kWaitMs));
    EXPECT_FALSE(window.program().lineClaimed());
    EXPECT_NE(sent.find("+++"), std::string::npos) << sent;
    EXPECT_NE(sent.find("ATH0"), std::string::npos) << sent;
}

} // namespace
} // namespace telvora
