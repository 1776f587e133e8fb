// The built-in modem's phone book: entries as the settings file writes them, and calls
// through a modem port that reach a real far end (a program on a pty, a TCP server on
// 127.0.0.1 that the test starts).
#include "comm/modem_sim/modem_port.h"
#include "comm/modem_sim/phone_book.h"
#include "loopback_server.h"
#include "port_wait.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace telvora::comm::modem {
namespace {

using test::readUntil;

using O = Scenario::Outcome;

TEST(PhoneBook, EntriesReadAsWritten) {
    struct Row {
        const char* value;
        bool valid;
        O outcome;
        int busy, speed, code;
        const char* target;
    };
    const Row rows[] = {
        {"exec:sz -q /tmp/a;b", true, O::Connect, 0, 2400, -1, "exec:sz -q /tmp/a;b"},
        {"127.0.0.1:2323", true, O::Connect, 0, 2400, -1, "127.0.0.1:2323"},
        {"telnet:bbs.example.org", true, O::Connect, 0, 2400, -1, "telnet:bbs.example.org"},
        {"busy 1; telnet:[::1]:2323", true, O::Connect, 1, 2400, -1, "telnet:[::1]:2323"},
        {"ssh:me@host.example", true, O::Connect, 0, 2400, -1, "ssh:me@host.example"},
        {"busy 2, speed 9600; 127.0.0.1:23", true, O::Connect, 2, 9600, -1, "127.0.0.1:23"},
        {"nodialtone", true, O::NoDialtone, 0, 2400, -1, ""},
        {"nocarrier", true, O::NoCarrier, 0, 2400, -1, ""},
        {"noanswer", true, O::NoAnswer, 0, 2400, -1, ""},
        {" silence ", true, O::Silence, 0, 2400, -1, ""},
        {"code 17 , speed 19200", true, O::Connect, 0, 19200, 17, ""},
        {"busy", false, O::Connect, 0, 0, 0, ""},        // a count is needed
        {"busy -1", false, O::Connect, 0, 0, 0, ""},     // and in range
        {"speed 9600x", false, O::Connect, 0, 0, 0, ""}, // every character read
        {"ring; exec:x", false, O::Connect, 0, 0, 0, ""},
        {"busy 1; rm -rf /", false, O::Connect, 0, 0, 0, ""}, // a target is exec: or host:port
        {"host:99999", false, O::Connect, 0, 0, 0, ""},
    };
    // Parses every row; for an invalid row, only the failure is checked. A valid entry defaults to
    // Connect, no busy answers, speed 2400 and code -1.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        auto e = ParsePhoneBookEntry(r.value);
        ASSERT_EQ(e.has_value(), r.valid);
        if (!e) continue;
        EXPECT_EQ(e->scenario.outcome, r.outcome);
        EXPECT_EQ(e->scenario.busyTimes, r.busy);
        EXPECT_EQ(e->scenario.speed, r.speed);
        EXPECT_EQ(e->scenario.connectCode, r.code);
        EXPECT_EQ(e->target, r.target);
    }
}

TEST(PhoneBook, NumbersAreMatchedByTheirDigitsAndBadEntriesLeftOut) {
    auto ini = platform::IniFile::parse("[Phone Book]\n555-1234=nocarrier\n(555) 99=busy x\n"
                                        "nonumber=noanswer\n");
    // Keys are reduced to their digits, so 555-1234 is found as 5551234. The entry with a bad
    // value and the key with no digits are both left out.
    PhoneBook book = ReadPhoneBook(ini);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book.count("5551234"), 1u);
    // The ring= option gives a calling number, reduced to digits; an empty option string leaves
    // ring unset.
    EXPECT_EQ(ParseModemPortOptions("ring=555-7777").ringFrom, "5557777");
    EXPECT_FALSE(ParseModemPortOptions("").ring);
}

// Writes the text as the computer would; the returned string is always empty.
std::string sayTo(ModemPort& port, const std::string& text) {
    port.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return {};
}

TEST(ModemPortCalls, AProgramNumberCarriesBytesBothWaysAndItsEndDropsTheCarrier) {
    PhoneBook book;
    // The far end is a shell that prints ready, reads one line, echoes it back after got-, and
    // then exits.
    book["5551234"] = *ParsePhoneBookEntry("exec:sh -c \"echo ready; read x; echo got-$x\"");
    ModemPort port("modem:", {}, {}, book);
    // Echo off, numeric answers and DCD that follows the carrier; the 0 answer is OK.
    sayTo(port, "ATE0V0&C1\r");
    EXPECT_NE(readUntil(port, "0\r").find("0\r"), std::string::npos);
    sayTo(port, "ATDT555-1234\r");
    std::string got = readUntil(port, "ready");
    EXPECT_NE(got.find("10\r"), std::string::npos) << got; // CONNECT 2400
    EXPECT_TRUE(port.modemLines().dcd);
    sayTo(port, "hello\r");
    got = readUntil(port, "3\r"); // the program ends: NO CARRIER
    EXPECT_NE(got.find("got-hello"), std::string::npos) << got;
    EXPECT_FALSE(port.modemLines().dcd) << got;
    // Once the call is over, no remote is attached.
    EXPECT_EQ(port.remote(), nullptr);
}

TEST(ModemPortCalls, AHostPortNumberReachesATcpServer) {
    // Binds loopback port 0 so the system picks a free port, then reads the port back with
    // getsockname.
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    // A banner server: greets, echoes one line upper-cased, then closes.
    std::thread host([server] {
        int c = ::accept(server, nullptr, nullptr);
        // If accept fails, the thread ends without serving.
        if (c < 0) return;
        ::send(c, "BANNER\r\n", 8, 0);
        char buf[64];
        // Echoes whatever one recv returned, upper-cased, and the close that follows shows on the
        // line as NO CARRIER.
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        for (ssize_t i = 0; i < n; ++i)
            buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(buf[i])));
        if (n > 0) ::send(c, buf, static_cast<std::size_t>(n), 0);
        ::close(c);
    });
    PhoneBook book;
    // The entry's speed 9600 is the figure the verbal CONNECT reports.
    book["77"] = *ParsePhoneBookEntry("speed 9600; 127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    ModemPort port("modem:", {}, {}, book);
    // V1 gives verbal answers, so CONNECT and NO CARRIER appear as words.
    sayTo(port, "ATE0V1DT77\r");
    std::string got = readUntil(port, "BANNER");
    EXPECT_NE(got.find("CONNECT 9600"), std::string::npos) << got;
    sayTo(port, "quiet\r");
    got = readUntil(port, "NO CARRIER");
    EXPECT_NE(got.find("QUIET"), std::string::npos) << got;
    EXPECT_NE(got.find("NO CARRIER"), std::string::npos) << got;
    host.join();
    ::close(server);
}

// A "telnet:" number speaks telnet to the far end (here telnetd): the negotiation never
// shows on the line, the host is told the terminal, and its end is the call's end.
TEST(ModemPortCalls, ATelnetNumberReachesTelnetd) {
    namespace fs = std::filesystem;
    // Includes the process id in the script's name, so runs in separate processes use different
    // files.
    const fs::path script =
        fs::temp_directory_path() / ("tv-modem-telnetd-" + std::to_string(::getpid()) + ".sh");
    // The script prints the TERM the host was given, reads one line and echoes it back; chmod
    // makes it executable.
    std::ofstream(script) << "#!/bin/sh\necho \"HOST-SAYS term=$TERM\"\nread x\necho \"got-$x\"\n";
    ::chmod(script.c_str(), 0755);
    telvora::test::LoopbackListener server;
    PhoneBook book;
    book["23"] = *ParsePhoneBookEntry("telnet:" + server.address());
    ModemPort port("modem:", {}, {}, book);
    sayTo(port, "ATE0V1DT23\r");
    std::string got = readUntil(port, "CONNECT"); // the modem dials as it is driven
    // Starts telnetd on the listener's connection, running the script as the host side.
    platform::ChildProcess telnetd = telvora::test::ServeWithTelnetd(server, script.string());
    ASSERT_TRUE(telnetd.started());
    got += readUntil(port, "term=dumb");
    EXPECT_NE(got.find("CONNECT"), std::string::npos) << got;
    // The host was told the terminal type dumb.
    EXPECT_NE(got.find("HOST-SAYS term=dumb"), std::string::npos) << got;
    EXPECT_EQ(got.find('\xff'), std::string::npos) << got; // no negotiation on the line
    sayTo(port, "hi\r");
    got = readUntil(port, "NO CARRIER");
    EXPECT_NE(got.find("got-hi"), std::string::npos) << got;
    EXPECT_NE(got.find("NO CARRIER"), std::string::npos) << got;
    fs::remove(script);
}

TEST(ModemPortCalls, AnUnknownNumberOrAFailedFarEndIsNoCarrier) {
    PhoneBook book;
    book["1"] = *ParsePhoneBookEntry("127.0.0.1:1"); // nothing listens there
    ModemPort port("modem:", {}, {}, book);
    // Number 2 is not in the book, so the dial answers 3 (NO CARRIER).
    sayTo(port, "ATE0V0&C1DT2\r");
    EXPECT_NE(readUntil(port, "3\r").find("3\r"), std::string::npos);
    sayTo(port, "ATDT1\r");
    std::string got = readUntil(port, "3\r");
    EXPECT_NE(got.find("3\r"), std::string::npos) << got;
    // A failed far end leaves DCD low.
    EXPECT_FALSE(port.modemLines().dcd);
}

} // namespace
} // namespace telvora::comm::modem
