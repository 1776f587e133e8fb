// Closing the program while a download runs: the main window's wiring goes while the
// transfer is in the middle of its file, for every protocol whose engine keeps files open
// over the line. Nothing may be used after it is gone (the sanitizer build sees a late
// use) and the part of the file that has arrived is kept on disk.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace telvora {
namespace {

namespace fs = std::filesystem;

const std::string kBplusHost =
    std::string(TELVORA_BINARY_DIR) + "/tests/peers/bplus_host/bplus_host";

struct Case {
    const char* name;
    int sessionProtocol; // the session's protocol index
    // The line's command; SRC stands for the file the peer sends.
    std::string command;
    // Set: the program starts the receive itself; otherwise the host starts it.
    std::optional<transfer::Protocol> receive;
};

std::string portCommand(const Case& c, const fs::path& src, const fs::path& dir) {
    std::string cmd = c.command;
    cmd.replace(cmd.find("SRC"), 3, src.string());
    if (const auto at = cmd.find("LOG"); at != std::string::npos)
        cmd.replace(at, 3, (dir / "host.log").string());
    return "exec:" + cmd;
}

// The largest file in dir (what the download has written so far).
fs::path downloaded(const fs::path& dir) {
    fs::path best;
    std::uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && (best.empty() || e.file_size() > size)) {
            best = e.path();
            size = e.file_size();
        }
    return best;
}

class TransferAtShutdown : public testing::TestWithParam<Case> {};

TEST_P(TransferAtShutdown, ClosingMidFileKeepsWhatArrived) {
    const Case& c = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("tv-transfer-shutdown-" + std::string(c.name));
    fs::remove_all(dir);
    fs::create_directories(dir / "down");
    std::string data(8 << 20, '\0');
    std::mt19937 rng(11);
    for (char& ch : data)
        ch = static_cast<char>(rng());
    std::ofstream(dir / "big.bin", std::ios::binary) << data;

    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = (dir / "down").string();
    settings.ports[0] = portCommand(c, dir / "big.bin", dir);
    auto window = std::make_unique<shell::MainWindow>(settings, (dir / "telvora.ini").string());
    auto wiring = std::make_unique<app::ProgramWiring>(*window);
    session::CurrentSession s;
    s.record.connectLocal = 1;
    s.record.protocol = static_cast<std::uint8_t>(c.sessionProtocol);
    s.fileName = "shutdown.tsf";
    window->program().applySession(s);
    window->command(shell::cmd::StartSession);
    ASSERT_TRUE(window->program().port());
    auto& controller = wiring->transfers().controller();
    if (c.receive) {
        transfer::TransferRequest req;
        req.protocol = *c.receive;
        req.direction = transfer::Direction::Receive;
        req.transferDir = dir / "down";
        req.downloadDir = dir / "down";
        ASSERT_TRUE(wiring->transfers().start(req));
    }

    // Well into the file, but far from its end.
    auto midFile = [&] {
        const auto* session = controller.session();
        return controller.running() && session && session->engine() &&
               session->engine()->progress().bytesDone > 64 * 1024;
    };
    ASSERT_TRUE(test::runUntil(midFile, 60000)) << test::readAll(dir / "host.log");
    const std::uint64_t before = controller.session()->engine()->progress().bytesDone;
    ASSERT_LT(before, data.size());

    wiring.reset(); // the transfer is still running here
    window.reset();

    const fs::path kept = downloaded(dir / "down");
    ASSERT_FALSE(kept.empty());
    const std::string got = test::readAll(kept);
    EXPECT_GE(got.size(), before);
    EXPECT_LT(got.size(), data.size());
    EXPECT_EQ(got, data.substr(0, got.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, TransferAtShutdown,
    testing::Values(
        // The host's ENQ starts B+ in the terminal; the download runs through the wiring's
        // link state and host files.
        Case{"bplus", 0, kBplusHost + " --log LOG --linger 5 download SRC BIG.BIN", {}},
        Case{"zmodem", 7, "sz -q SRC", transfer::Protocol::ZModem},
        Case{"kermit", 1, "kermit -q -i -s SRC", transfer::Protocol::Kermit}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace
} // namespace telvora
