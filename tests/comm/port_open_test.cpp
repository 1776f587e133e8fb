// A session's port opened for real on a pseudo-terminal: the device from the [Ports]
// mapping, the settings from the record as the other side's stty sees them, control
// notation arriving as bytes, and the messages of a busy or missing device.
#include "comm/control_notation.h"
#include "comm/line_sender.h"
#include "comm/open_errors.h"
#include "comm/port_config.h"
#include "comm/port_map.h"
#include "fake_host.h"
#include "platform/port_factory.h"
#include "platform/pty_pair.h"
#include "session/session_limits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace telvora;
using namespace telvora::comm;

namespace {

std::string ReadSome(platform::SerialPort& port, std::size_t want) {
    std::string got;
    // A generous bound: on a loaded machine the other end may take seconds to write.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        std::uint8_t buf[256];
        const std::size_t n = port.read(buf);
        got.append(reinterpret_cast<const char*>(buf), n);
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

} // namespace

TEST(PortOpen, SessionSettingsReachThePeerAndControlTextArrivesAsBytes) {
    platform::PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    session::SessionRecord r;
    r.portIndex = 1;
    r.baudIndex[1] = 9;
    r.portSettings[1].byteSize = 7;
    r.portSettings[1].parity = 3; // mark
    r.portSettings[1].stopBits = 2;
    ApplyHandshake(r.portSettings[1], Handshake::Hardware);

    const std::string device = PortDevice(session::PortIndex(r), [&](std::string_view key) {
        return key == "COM2" ? std::optional<std::string>(pair.slavePath()) : std::nullopt;
    });
    ASSERT_EQ(device, pair.slavePath());
    platform::OpenResult opened = platform::openPort(device, LineSettingsFor(r));
    ASSERT_TRUE(opened) << opened.error.reason;

    // A pty keeps 8 bits and no parity generation whatever is asked (drivers/tty/pty.c),
    // so those two are read back from the port; the rest as the peer's stty sees it.
    const std::string stty = pair.runOnMaster({"stty", "-a"});
    for (const char* word :
         {"speed 115200 baud", " parodd", " cmspar", " cstopb", " crtscts", " -ixon", " -ixoff"})
        EXPECT_NE(stty.find(word), std::string::npos) << word << " in\n" << stty;
    EXPECT_EQ(opened.port->settings().dataBits, 7);
    EXPECT_EQ(opened.port->settings().parity, platform::Parity::Mark);

    LineSender sender;
    sender.send(*opened.port, ExpandControlNotation("ATDT123^M^^x^").bytes);
    EXPECT_EQ(ReadSome(pair.master(), 10), "ATDT123\r^x");
}

TEST(PortOpen, BusyAndMissingDevicesNameThePort) {
    platform::PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    platform::OpenResult first = platform::openPort(pair.slavePath(), {.baud = 9600});
    ASSERT_TRUE(first) << first.error.reason;
    platform::OpenResult second = platform::openPort(pair.slavePath(), {.baud = 9600});
    ASSERT_FALSE(second);

    test::FakeHost host;
    ShowOpenError(host, second.error, PortName(1));
    platform::OpenResult missing = platform::openPort("/dev/ttyTelvoraNone", {.baud = 9600});
    ASSERT_FALSE(missing);
    ShowOpenError(host, missing.error, PortName(0));

    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].textId, kTextAlreadyOpen);
    EXPECT_NE(host.boxes[0].text.find("COM2 (" + pair.slavePath() + ": "), std::string::npos);
    EXPECT_EQ(host.boxes[1].textId, kTextNotPresent);
    EXPECT_NE(host.boxes[1].text.find("COM1 (/dev/ttyTelvoraNone: No such file or directory)"),
              std::string::npos)
        << host.boxes[1].text;
}

// What the program on an exec: line finds out about its terminal, from its own side: TERM
// for the session's emulation, the screen's size on the pty (stty asks the pty, as curses
// does), no LINES or COLUMNS to contradict it, and a UTF-8 character type only when the
// session says UTF-8. A TERM the user names with env wins, since env runs after.
TEST(PortOpen, ExecProgramIsToldTheSessionsTerminal) {
    struct Case {
        int emulation;
        bool columns132;
        bool utf8;
        std::string command;
        std::string expect;
    };
    const std::string report = "sh -c \"echo T=$TERM L=${LINES-none} C=${COLUMNS-none}"
                               " U=${LC_CTYPE-none}; stty size\"";
    const std::vector<Case> cases{
        {4, false, false, report, "T=vt102 L=none C=none U=none\r\n24 80\r\n"},
        {4, true, true, report, "T=vt102 L=none C=none U=C.UTF-8\r\n24 132\r\n"},
        {0, true, false, report, "T=ansi L=none C=none U=none\r\n24 132\r\n"},
        {1, false, false, report, "T=ansi L=none C=none U=none\r\n24 80\r\n"},
        {5, false, false, report, "T=vt52 L=none C=none U=none\r\n24 80\r\n"},
        {2, false, false, report, "T=dumb L=none C=none U=none\r\n24 80\r\n"},
        {3, false, false, report, "T=dumb L=none C=none U=none\r\n24 80\r\n"},
        {4, false, false, "env TERM=xyz " + report, "T=xyz L=none C=none U=none\r\n24 80\r\n"},
    };
    // What the test itself was started with must not leak through.
    setenv("TERM", "xterm-256color", 1);
    setenv("LINES", "50", 1);
    setenv("COLUMNS", "200", 1);
    unsetenv("LC_CTYPE");
    unsetenv("LC_ALL");
    setenv("LANG", "C", 1);
    for (const Case& c : cases) {
        session::SessionRecord r;
        r.emulation = static_cast<std::uint8_t>(c.emulation);
        r.columns132 = c.columns132;
        platform::LineSettings s = LineSettingsFor(r);
        s.terminal.utf8 = c.utf8;
        platform::OpenResult opened = platform::openPort("exec:" + c.command, s);
        ASSERT_TRUE(opened) << opened.error.reason;
        EXPECT_EQ(ReadSome(*opened.port, c.expect.size()), c.expect)
            << "emulation " << c.emulation << " " << c.command;
    }
    unsetenv("LINES");
    unsetenv("COLUMNS");
}
