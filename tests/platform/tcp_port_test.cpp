// Network lines against servers the tests start on 127.0.0.1: plain TCP ("host:port" of
// the phone book) carries bytes as they are; "telnet:" negotiates, doubles IAC both ways,
// sends BREAK as IAC BRK and keeps every byte exact even when the kernel takes a write in
// part; the carrier is the connection; telnetd tells its program TERM and the window size.
#include "loopback_server.h"
#include "platform/port_factory.h"
#include "platform/ssh_command.h"
#include "platform/tcp_port.h"
#include "platform/telnet_port.h"
#include "port_test_util.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace telvora::platform {
namespace {

namespace fs = std::filesystem;
using test::readContaining;
using test::readUntil;
using Bytes = std::vector<std::uint8_t>;

// Reads from a plain socket until `until` holds or the bound passes.
template <class Pred>
std::string recvUntil(int fd, Pred until,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!until(got) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) != 1) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

void sendAll(int fd, const std::string& s) {
    ASSERT_EQ(::send(fd, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size()));
}

std::size_t writeText(SerialPort& port, const std::string& s) {
    return port.write({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

// Waits (bounded) until the carrier is what is expected.
bool carrierBecomes(SerialPort& port, bool up) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::uint8_t buf[256];
        port.read(buf);
        if (port.modemLines().dcd == up) return true;
        pollfd p{port.fd(), POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    return false;
}

TEST(HostPort, TextsReadAsHostAndPort) {
    struct Row {
        const char* text;
        int defaultPort;
        const char* host;
        const char* port; // nullptr: refused
    };
    const Row rows[] = {
        {"bbs.example.org:2323", 0, "bbs.example.org", "2323"},
        {"bbs.example.org", 23, "bbs.example.org", "23"},
        {"bbs.example.org", 0, "", nullptr}, // a port is needed
        {"[::1]:8023", 0, "::1", "8023"},
        {"[::1]", 23, "::1", "23"},
        {"::1", 23, "::1", "23"},
        {"::1:8023", 0, "::1", "8023"}, // a port is needed: the last part is the port
        {"host:0", 23, "", nullptr},
        {"host:65536", 23, "", nullptr},
        {"host:23x", 23, "", nullptr},
        {":23", 23, "", nullptr},
        {"a b:23", 23, "", nullptr},
        {"[::1", 23, "", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const auto hp = ParseHostPort(r.text, r.defaultPort);
        ASSERT_EQ(hp.has_value(), r.port != nullptr);
        if (!hp) continue;
        EXPECT_EQ(hp->host, r.host);
        EXPECT_EQ(hp->port, r.port);
    }
}

TEST(SshShortForm, ArgumentsForTheSystemClient) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SshArguments("me@host.example:2222"), (V{"ssh", "-p", "2222", "me@host.example"}));
    EXPECT_EQ(SshArguments("host.example"), (V{"ssh", "host.example"}));
    EXPECT_EQ(SshArguments("first.last@10.0.0.7"), (V{"ssh", "first.last@10.0.0.7"}));
    EXPECT_EQ(SshArguments("me@[::1]:22"), (V{"ssh", "-p", "22", "me@::1"}));
    // Nothing ssh would read as an option, and nothing with blanks or quotes.
    for (const char* bad : {"-oProxyCommand=touch x", "me@-oProxyCommand=x", "-l@host", "", "me@",
                            "@host", "host:99999", "me@ho st", "me@host'", "a\"b@host"})
        EXPECT_FALSE(SshArguments(bad)) << bad;
}

TEST(SshShortForm, ABadTargetIsAnOpenErrorNamingIt) {
    OpenResult r = openPort("ssh:-oProxyCommand=x", {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error.device, "ssh:-oProxyCommand=x");
}

TEST(TcpPort, PlainBytesBothWaysAndThePeersCloseDropsTheCarrier) {
    telvora::test::LoopbackListener server;
    ASSERT_NE(server.port(), 0);
    OpenResult r = TcpPort::open(server.address(), server.address());
    ASSERT_TRUE(r) << r.error.reason;
    auto& port = static_cast<TcpPort&>(*r.port);
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(r.port->modemLines().dcd);
    // 0xFF and CR NUL are plain bytes here.
    sendAll(peer, std::string("\xff\xfb\x01\r\0x", 6));
    EXPECT_EQ(readUntil(*r.port, [](const std::string& s) { return s.size() >= 6; }),
              std::string("\xff\xfb\x01\r\0x", 6));
    EXPECT_EQ(writeText(*r.port, std::string("\xff\r", 2)), 2u);
    EXPECT_EQ(recvUntil(peer, [](const std::string& s) { return s.size() >= 2; }),
              std::string("\xff\r"));
    ::close(peer);
    EXPECT_TRUE(carrierBecomes(*r.port, false));
    EXPECT_FALSE(port.failure().empty());
    // Nothing wakes whoever watches the line once it is gone.
    pollfd p{port.fd(), POLLIN | POLLOUT, 0};
    EXPECT_EQ(::poll(&p, 1, 50), 0);
}

TEST(TcpPort, ARefusedConnectionIsAnOpenError) {
    int port;
    {
        telvora::test::LoopbackListener gone; // a port nobody listens on once this closes
        port = gone.port();
    }
    for (const std::string& device : std::vector<std::string>{
             "telnet:127.0.0.1:" + std::to_string(port), "telnet:no-such-host.invalid"}) {
        OpenResult r = openPort(device, {});
        ASSERT_FALSE(r) << device;
        EXPECT_EQ(r.error.device, device);
        EXPECT_FALSE(r.error.reason.empty());
    }
}

TEST(TelnetPort, NegotiatesDoublesIacBothWaysAndSendsBreak) {
    telvora::test::LoopbackListener server;
    LineSettings s;
    s.terminal.type = "ansi";
    s.terminal.rows = 30;
    s.terminal.columns = 100;
    OpenResult r = openPort("telnet:" + server.address(), s);
    ASSERT_TRUE(r) << r.error.reason;
    EXPECT_EQ(r.port->name(), "telnet:" + server.address());
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    auto& port = static_cast<TelnetPort&>(*r.port);

    // The client's offers arrive as soon as it is connected.
    sendAll(peer, "\xff\xfd\x18\xff\xfd\x1f\xff\xfa\x18\x01\xff\xf0"
                  "ok");
    EXPECT_EQ(readContaining(port, "ok"), "ok");
    const std::string answers =
        std::string("\xff\xfb\x00\xff\xfb\x18\xff\xfb\x1f\xff\xfd\x00\xff\xfd\x03", 15) +
        std::string("\xff\xfa\x1f\x00\x64\x00\x1e\xff\xf0", 9) +
        std::string("\xff\xfa\x18\x00"
                    "ANSI\xff\xf0",
                    10);
    EXPECT_EQ(recvUntil(peer, [&](const std::string& g) { return g.size() >= answers.size(); }),
              answers);

    // Outside BINARY (not agreed yet): CR travels as CR NUL; IAC doubled.
    EXPECT_EQ(writeText(port, std::string("a\r\xff", 3)), 3u);
    EXPECT_EQ(recvUntil(peer, [](const std::string& g) { return g.size() >= 5; }),
              std::string("a\r\0\xff\xff", 5));
    sendAll(peer, std::string("\xff\xfb\x00\xff\xfd\x00"
                              "b\xff\xff\r\0c",
                              12));
    EXPECT_EQ(readContaining(port, "c"), std::string("b\xff\r\0c", 5)); // BINARY: NUL is data
    EXPECT_TRUE(port.codec().binaryIn() && port.codec().binaryOut());

    port.setBreak(true);
    port.setBreak(false);
    EXPECT_EQ(recvUntil(peer, [](const std::string& g) { return g.size() >= 2; }), "\xff\xf3");

    // A new screen size goes out at once.
    s.terminal.rows = 50;
    port.configure(s);
    EXPECT_EQ(recvUntil(peer, [](const std::string& g) { return g.size() >= 9; }),
              std::string("\xff\xfa\x1f\x00\x64\x00\x32\xff\xf0", 9));
    ::close(peer);
    EXPECT_TRUE(carrierBecomes(port, false));
}

// With a small socket buffer and a peer that reads nothing for a while, writes of FFh are
// taken in part; every byte counted as taken reaches the peer exactly once, doubled.
TEST(TelnetPort, PartialWritesLoseAndDuplicateNothing) {
    telvora::test::LoopbackListener server;
    OpenResult r = openPort("telnet:" + server.address(), {});
    ASSERT_TRUE(r);
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    int small = 4096;
    ::setsockopt(r.port->fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // Settle the negotiation first: the offers are refused, so the stream stays NVT.
    sendAll(peer, std::string("\xff\xfe\x00\xff\xfe\x18\xff\xfe\x1f\xff\xfc\x00\xff\xfc\x03", 15));
    auto& port = static_cast<TelnetPort&>(*r.port);
    readUntil(port, [&](const std::string&) {
        return port.codec().theirs(telnet::kSuppressGoAhead) == telnet::OptionState::No;
    });
    ASSERT_EQ(port.codec().ours(telnet::kBinary), telnet::OptionState::No);
    recvUntil(peer, [](const std::string& g) { return g.size() >= 15; }); // the offers

    const Bytes ffs(100000, 0xff);
    std::size_t taken = 0;
    bool partial = false;
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((taken < ffs.size() || port.pendingOut() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
        const std::size_t ask = std::min<std::size_t>(ffs.size() - taken, 777);
        const std::size_t n = port.write(std::span(ffs).subspan(taken, ask));
        partial = partial || (n > 0 && n < ask);
        taken += n;
        if (n == ask && ask > 0) continue;
        // The peer reads only once the writer is held up.
        char buf[65536];
        for (ssize_t m; (m = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
            got.append(buf, static_cast<std::size_t>(m));
        pollfd p{port.fd(), POLLOUT, 0};
        ::poll(&p, 1, 5);
    }
    got +=
        recvUntil(peer, [&](const std::string& g) { return got.size() + g.size() >= 2 * taken; });
    ::close(peer);
    EXPECT_TRUE(partial);
    EXPECT_EQ(taken, ffs.size());
    ASSERT_EQ(got.size(), 2 * taken);
    EXPECT_EQ(got.find_first_not_of('\xff'), std::string::npos);
}

// telnetd (inetutils) as the server, its program a script that prints what it was told.
TEST(TelnetPort, TelnetdTellsItsProgramTheTerminalTypeAndWindowSize) {
    const fs::path dir = fs::temp_directory_path() / "tv-telnetd-term";
    fs::create_directories(dir);
    const fs::path script = dir / "whoami.sh";
    // telnetd may start the program before the size has reached its pty: wait for it.
    std::ofstream(script) << "#!/bin/sh\n"
                             "i=0; while [ \"$(stty size)\" = \"0 0\" ] && [ $i -lt 100 ]; do "
                             "sleep 0.05; i=$((i+1)); done\n"
                             "echo \"TERM=$TERM SIZE=$(stty size) END\"\n"
                             "read line\n";
    ::chmod(script.c_str(), 0755);
    telvora::test::LoopbackListener server;
    LineSettings s;
    s.terminal.type = "vt102";
    s.terminal.rows = 25;
    s.terminal.columns = 80;
    OpenResult r = openPort("telnet:" + server.address(), s);
    ASSERT_TRUE(r) << r.error.reason;
    platform::ChildProcess telnetd = telvora::test::ServeWithTelnetd(server, script.string());
    ASSERT_TRUE(telnetd.started());
    const std::string got = readContaining(*r.port, "END");
    EXPECT_NE(got.find("TERM=vt102 SIZE=25 80 END"), std::string::npos) << got;
    writeText(*r.port, "bye\r");
    EXPECT_TRUE(carrierBecomes(*r.port, false));
    fs::remove_all(dir);
}

} // namespace
} // namespace telvora::platform
