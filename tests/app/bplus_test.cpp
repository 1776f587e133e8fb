// End to end in the main program: a session whose protocol is CIS-B+ on an exec: port
// running our host peer. The host's ENQ is answered from the terminal's receive path, its
// '+' exchange ends quietly in the terminal, and its download and upload run through the
// transfer controller, byte for byte, with the terminal back in state 10 afterwards.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::readAll;

std::string randomText(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::mt19937 rng(seed);
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

const std::string kHost = std::string(TELVORA_BINARY_DIR) + "/tests/peers/bplus_host/bplus_host";

struct Window {
    fs::path dir;
    shell::ProgramSettings settings;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;

    Window(const std::string& name, const std::string& hostArgs) {
        dir = fs::temp_directory_path() / name;
        fs::remove_all(dir);
        fs::create_directories(dir / "down");
        fs::create_directories(dir / "host");
        settings.tfsDir = dir.string();
        settings.downloadDir = (dir / "down").string();
        settings.ports[0] =
            "exec:" + kHost + " --log " + (dir / "host.log").string() + " --linger 1 " + hostArgs;
    }
    void start() {
        window = std::make_unique<shell::MainWindow>(settings, (dir / "telvora.ini").string());
        wiring = std::make_unique<app::ProgramWiring>(*window);
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.record.protocol = 0; // CIS-B+
        // 7 data bits, even parity, as a host line might be before its ENQ.
        c.record.portSettings[0].byteSize = 7;
        c.record.portSettings[0].parity = 2;
        c.fileName = "bplus.tsf";
        window->program().applySession(c);
        window->command(shell::cmd::StartSession);
    }
    // Runs the window until the host has logged its end and no transfer runs; returns how
    // many transfers ended meanwhile.
    int run(const std::function<void()>& each = {}) {
        auto& controller = wiring->transfers().controller();
        int ended = 0;
        auto before = controller.onFinished;
        controller.onFinished = [&ended, before] {
            ++ended;
            if (before) before();
        };
        test::runUntil(
            [&] {
                if (each) each();
                return !wiring->transfers().running() &&
                       readAll(dir / "host.log").find("done") != std::string::npos;
            },
            60000);
        controller.onFinished = before;
        return ended;
    }
};

TEST(BplusInTheMainWindow, HostDownloadsAndUploadsThroughTheController) {
    const std::string down = randomText(150000, 3), up = randomText(70000, 4);
    Window w("tv-bplus-app",
             "--banner B+host download HOSTSRC FILE.BIN upload UP.BIN " +
                 (fs::temp_directory_path() / "tv-bplus-app" / "host" / "up.got").string());
    std::ofstream(w.dir / "HOSTSRC", std::ios::binary) << down;
    std::ofstream(w.dir / "down" / "UP.BIN", std::ios::binary) << up;
    // The host reads its file from its own directory: give it the full path.
    w.settings.ports[0].replace(w.settings.ports[0].find("HOSTSRC"), 7,
                                (w.dir / "HOSTSRC").string());
    w.start();
    ASSERT_TRUE(w.window->program().port());
    const int transfers = w.run();
    const std::string log = readAll(w.dir / "host.log");
    EXPECT_NE(log.find("enq answered"), std::string::npos) << log;
    EXPECT_NE(log.find("block 1024 window 2 crc"), std::string::npos) << log;
    // The '+' exchange, the download and the upload each ran as a transfer.
    EXPECT_EQ(transfers, 3) << log;
    EXPECT_EQ(readAll(w.dir / "down" / "FILE.BIN"), down);
    EXPECT_EQ(readAll(w.dir / "host" / "up.got"), up);
    EXPECT_EQ(w.wiring->transfers().controller().resultCode(), 0);
    EXPECT_EQ(w.window->program().activity().state, shell::state::Terminal);
    EXPECT_TRUE(w.wiring->autoStarts().bplusLinkState().negotiated);
    // The ENQ set the line to 8 data bits, no parity, and the transfers left it so.
    ASSERT_TRUE(w.window->program().line());
    EXPECT_EQ(w.window->program().line()->settings().dataBits, 8);
    EXPECT_EQ(w.window->program().line()->settings().parity, platform::Parity::None);
}

TEST(BplusInTheMainWindow, UploadOutsideTheDownloadDirectoryWaitsForTheUser) {
    const std::string secret = "not for the host";
    Window w("tv-bplus-app-ask",
             "upload ../outside.txt " +
                 (fs::temp_directory_path() / "tv-bplus-app-ask" / "host" / "got").string() +
                 " upload ../outside.txt " +
                 (fs::temp_directory_path() / "tv-bplus-app-ask" / "host" / "got2").string());
    std::ofstream(w.dir / "outside.txt", std::ios::binary) << secret;
    w.start();
    int asked = 0;
    w.run([&] {
        // The first time the user says yes, the second time no.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible()) continue;
            ++asked;
            box->button(asked == 1 ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    const std::string log = readAll(w.dir / "host.log");
    EXPECT_EQ(asked, 2) << log;
    EXPECT_EQ(readAll(w.dir / "host" / "got"), secret);
    EXPECT_FALSE(fs::exists(w.dir / "host" / "got2"));
    EXPECT_NE(log.find("upload ../outside.txt failed M"), std::string::npos) << log;
}

} // namespace
} // namespace telvora
