// tvmodem as another program would use it: started on a pty of its own, it prints the
// pseudo-terminal it serves; a client opens that as a serial line and dials.
#include "platform/exec_port.h"
#include "platform/termios_port.h"
#include "port_wait.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <poll.h>
#include <regex>

namespace telvora {
namespace {

using test::readUntil;

namespace fs = std::filesystem;

void say(platform::SerialPort& port, const std::string& text) {
    port.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Tvmodem, AnswersADialInNumericAndVerbalMode) {
    const fs::path book = fs::temp_directory_path() / "tv-tvmodem-book.ini";
    std::ofstream(book) << "[Phone Book]\n5551234=speed 9600; exec:true\n5552222=busy 5\n";
    auto run = platform::ExecPort::open(std::string(TVMODEM) + " --book " + book.string(), {});
    ASSERT_TRUE(run) << run.error.reason;
    std::smatch m;
    std::string banner = readUntil(*run.port, "\n");
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("modem on (\\S+)"))) << banner;
    auto client = platform::TermiosPort::open(m[1].str(), {});
    ASSERT_TRUE(client) << client.error.reason;

    // A connected call's far end is `true`: it ends at once, so the modem is back in
    // command mode (NO CARRIER) before the next row.
    struct Row {
        const char* mode;
        const char* dial;
        const char* answer;
        const char* done;
    };
    const Row rows[] = {
        {"ATE0V1X4\r", "ATDT5551234\r", "\r\nCONNECT 9600\r\n", "NO CARRIER\r\n"},
        {"ATE0V0X4\r", "ATDT5551234\r", "12\r", "3\r"},
        {"ATE0V1X4\r", "ATDT5552222\r", "\r\nBUSY\r\n", "BUSY\r\n"},
        {"ATE0V0X4\r", "ATDT5552222\r", "7\r", "7\r"},
        {"ATE0V0X4\r", "ATDT5550000\r", "3\r", "3\r"}, // not in the book: NO CARRIER
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mode) + r.dial);
        const bool verbal = std::string(r.mode).find("V1") != std::string::npos;
        say(*client.port, r.mode);
        EXPECT_NE(readUntil(*client.port, verbal ? "OK\r\n" : "0\r").size(), 0u);
        say(*client.port, r.dial);
        std::string got = readUntil(*client.port, r.answer);
        EXPECT_NE(got.find(r.answer), std::string::npos) << got;
        const auto at = got.find(r.answer);
        if (got.rfind(r.done) == std::string::npos || got.rfind(r.done) < at)
            got += readUntil(*client.port, r.done);
        EXPECT_NE(got.find(r.done), std::string::npos) << got;
    }
}

TEST(Tvmodem, HelpAndVersion) {
    for (const char* opt : {"--help", "--version"}) {
        auto run = platform::ExecPort::open(std::string(TVMODEM) + " " + opt, {});
        ASSERT_TRUE(run);
        std::string got = readUntil(*run.port, "tvmodem");
        EXPECT_NE(got.find("tvmodem"), std::string::npos) << opt;
    }
}

} // namespace
} // namespace telvora
