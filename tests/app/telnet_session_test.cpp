// End to end in the main window on COM1 = "telnet:127.0.0.1:PORT", with inetutils telnetd
// as the server (given the connection as inetd would) running a script of the test in place
// of login: the host is told TERM and the window size, a 1 MB file of every byte value
// (FFh in runs, CR NUL, bytes that look like telnet commands) comes down from sz through
// ZModem auto-start and goes back up to rz, byte for byte; the host's end drops the carrier.
// Kermit both ways with G-Kermit on the host.
#include "app/program_wiring.h"
#include "app/transfer_wiring.h"
#include "app_test_support.h"
#include "loopback_server.h"
#include "platform/port_factory.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::runUntil;

constexpr int kBound = 60000; // ms: a generous limit, never a pace

// Every byte value many times over, with what a telnet path could spoil: runs of FFh,
// IAC commands, CR NUL and CR LF.
std::string nastyMegabyte() {
    std::string data(1 << 20, '\0');
    std::mt19937 rng(1091);
    for (char& c : data)
        c = static_cast<char>(rng());
    const std::string traps[] = {
        std::string(4096, '\xff'), std::string("\xff\xfb\x01\xff\xfd\x18", 6),
        std::string("\r\0\r\n\r\xff\xff\r", 8), std::string("\xff\xfa\x18\x01\xff\xf0", 6)};
    for (std::size_t at = 1000, k = 0; at + 5000 < data.size(); at += 37000, ++k)
        data.replace(at, traps[k % 4].size(), traps[k % 4]);
    return data;
}

TEST(TelnetSession, ZmodemBothWaysThroughTelnetdIsExactAndTheHostKnowsTheTerminal) {
    const fs::path dir = fs::temp_directory_path() / "tv-telnet-session";
    fs::remove_all(dir);
    for (const char* d : {"down", "host-out", "host-in", "up"})
        fs::create_directories(dir / d);
    const std::string data = nastyMegabyte();
    std::ofstream(dir / "host-out" / "every.bin", std::ios::binary) << data;
    std::string upData = data;
    std::reverse(upData.begin(), upData.end());
    std::ofstream(dir / "up" / "back.bin", std::ios::binary) << upData;

    // telnetd may start the script before the window size has reached its pty: wait.
    const fs::path script = dir / "host.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "i=0; while [ \"$(stty size)\" = \"0 0\" ] && [ $i -lt 100 ]; do "
                             "sleep 0.05; i=$((i+1)); done\n"
                             "echo \"TERM=$TERM SIZE=$(stty size) READY\"\n"
                             "cd "
                          << (dir / "host-out").string()
                          << " && sz -q every.bin\n"
                             "echo DOWNLOADED\n"
                             "cd "
                          << (dir / "host-in").string()
                          << " && rz -q\n"
                             "echo UPLOADED\n"
                             "read line\n";
    ::chmod(script.c_str(), 0755);

    test::LoopbackListener server;
    ASSERT_NE(server.port(), 0);
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = (dir / "down").string();
    settings.ports[0] = "telnet:" + server.address();
    // What the session tells hosts about the terminal.
    auto opener = [](const std::string& device, const platform::LineSettings& s) {
        platform::LineSettings told = s;
        told.terminal.type = "vt102";
        told.terminal.rows = 25;
        told.terminal.columns = 80;
        return platform::openPort(device, told);
    };
    shell::MainWindow window(settings, (dir / "telvora.ini").string(), opener);
    app::ProgramWiring wiring(window);
    window.show(); // in front: a box at a transfer's end needs no attention wait
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.protocol = 7; // ZModem
    c.fileName = "telnet.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(window.program().port());
    platform::ChildProcess telnetd = test::ServeWithTelnetd(server, script.string());
    ASSERT_TRUE(telnetd.started());

    auto& term = wiring.terminal().terminal();
    auto& transfers = wiring.transfers();
    auto screenHas = [&](const std::string& text) {
        return test::screenText(term).find(text) != std::string::npos;
    };
    ASSERT_TRUE(runUntil([&] { return screenHas("READY"); }, kBound)) << test::screenText(term);
    EXPECT_TRUE(screenHas("TERM=vt102 SIZE=25 80 READY")) << test::screenText(term);

    // Down: sz starts our receiver by itself.
    bool started = false;
    EXPECT_TRUE(runUntil(
        [&] {
            started = started || transfers.running();
            return started && !transfers.running() && screenHas("DOWNLOADED");
        },
        kBound));
    EXPECT_TRUE(readAll(dir / "down" / "every.bin") == data) << "download differs";

    // Up: File > Send File's request, with rz waiting on the host.
    transfer::TransferRequest up;
    up.protocol = transfer::Protocol::ZModem;
    up.direction = transfer::Direction::Send;
    up.transferDir = dir / "up";
    up.names = {"back.bin"};
    ASSERT_TRUE(transfers.start(up));
    EXPECT_TRUE(runUntil([&] { return !transfers.running() && screenHas("UPLOADED"); }, kBound))
        << test::screenText(term);
    EXPECT_TRUE(readAll(dir / "host-in" / "back.bin") == upData) << "upload differs";

    // The host's end is the carrier's end: the session hangs up with the usual box.
    auto box = std::make_shared<std::string>();
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *box = b->text().toStdString();
            b->accept();
        }
    });
    boxes.start(20);
    window.program().send(std::vector<std::uint8_t>{'b', 'y', 'e', '\r'});
    EXPECT_TRUE(runUntil([&] { return !window.program().port(); }, kBound));
    EXPECT_FALSE(box->empty());
    fs::remove_all(dir);
}

// Kermit the same way, with G-Kermit on the host: prefixing differs from ZModem's (8-bit
// and control quoting), so the telnet layer is crossed by other byte patterns.
TEST(TelnetSession, KermitBothWaysThroughTelnetdIsExact) {
    const fs::path dir = fs::temp_directory_path() / "tv-telnet-kermit";
    fs::remove_all(dir);
    for (const char* d : {"down", "host-out", "host-in", "up"})
        fs::create_directories(dir / d);
    const std::string data = nastyMegabyte().substr(0, 256 * 1024);
    std::ofstream(dir / "host-out" / "every.bin", std::ios::binary) << data;
    std::string upData = data;
    std::reverse(upData.begin(), upData.end());
    std::ofstream(dir / "up" / "back.bin", std::ios::binary) << upData;
    const fs::path script = dir / "host.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo READY; read go\n"
                             "cd "
                          << (dir / "host-out").string()
                          << " && gkermit -i -q -P -s every.bin\n"
                             "echo KSENT; read go\n"
                             "cd "
                          << (dir / "host-in").string()
                          << " && gkermit -i -q -w -r\n"
                             "echo KRECEIVED\n"
                             "read line\n";
    ::chmod(script.c_str(), 0755);

    test::LoopbackListener server;
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = (dir / "down").string();
    settings.ports[0] = "telnet:" + server.address();
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    window.show();
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.protocol = 1; // Kermit
    c.fileName = "kermit.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(window.program().port());
    platform::ChildProcess telnetd = test::ServeWithTelnetd(server, script.string());
    ASSERT_TRUE(telnetd.started());
    auto& term = wiring.terminal().terminal();
    auto& transfers = wiring.transfers();
    auto screenHas = [&](const std::string& text) {
        return test::screenText(term).find(text) != std::string::npos;
    };
    ASSERT_TRUE(runUntil([&] { return screenHas("READY"); }, kBound)) << test::screenText(term);

    // Down: our receiver waits, then the host is told to send.
    transfer::TransferRequest down;
    down.protocol = transfer::Protocol::Kermit;
    down.direction = transfer::Direction::Receive;
    down.downloadDir = dir / "down";
    ASSERT_TRUE(transfers.start(down));
    window.program().send(std::vector<std::uint8_t>{'g', 'o', '\r'});
    EXPECT_TRUE(runUntil([&] { return !transfers.running(); }, kBound));
    EXPECT_TRUE(readAll(dir / "down" / "every.bin") == data) << "download differs";
    ASSERT_TRUE(runUntil([&] { return screenHas("KSENT"); }, kBound)) << test::screenText(term);

    // Up: the host receives, we send.
    window.program().send(std::vector<std::uint8_t>{'g', 'o', '\r'});
    transfer::TransferRequest up;
    up.protocol = transfer::Protocol::Kermit;
    up.direction = transfer::Direction::Send;
    up.transferDir = dir / "up";
    up.names = {"back.bin"};
    ASSERT_TRUE(transfers.start(up));
    EXPECT_TRUE(runUntil([&] { return !transfers.running() && screenHas("KRECEIVED"); }, kBound))
        << test::screenText(term);
    EXPECT_TRUE(readAll(dir / "host-in" / "back.bin") == upData) << "upload differs";
    if (!HasFailure()) fs::remove_all(dir);
}

} // namespace
} // namespace telvora
