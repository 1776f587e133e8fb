// The program's one port opener on real pseudo-terminals: a device listed in [Port Speeds]
// opens at that speed (one no session offers), any other at the session's; a speed that is
// not a number is ignored.
#include "comm/modem_sim/modem_port.h"
#include "platform/exact_speed.h"
#include "platform/pty_pair.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora::comm::modem {
namespace {

namespace fs = std::filesystem;

TEST(ProgramPortOpener, DeviceSpeedsFromTheSettingsFile) {
    platform::PtyPair board, console, odd;
    ASSERT_TRUE(board.ok() && console.ok() && odd.ok());
    const fs::path dir = fs::temp_directory_path() / "tv-port-speeds";
    fs::create_directories(dir);
    const fs::path ini = dir / "telvora.ini";
    std::ofstream(ini) << "[Port Speeds]\n"
                       << board.slavePath() << "=250000\n"
                       << odd.slavePath() << "=fast\n";
    const platform::PortOpener open = ProgramPortOpener(ini.string());
    struct Case {
        platform::PtyPair& pair;
        std::uint32_t expected;
    } cases[] = {{board, 250000}, {console, 9600}, {odd, 9600}};
    for (const Case& c : cases) {
        platform::OpenResult r = open(c.pair.slavePath(), {.baud = 9600});
        ASSERT_TRUE(r) << r.error.reason;
        EXPECT_EQ(platform::exactSpeed(c.pair.master().fd()), c.expected) << c.pair.slavePath();
        EXPECT_EQ(r.port->settings().baud, c.expected);
    }
}

} // namespace
} // namespace telvora::comm::modem
