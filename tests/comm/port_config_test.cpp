/*
 * Checks how a session record becomes the line settings a port is opened with, and the driver
 * block kept beside them. Speed comes from the per-port baud index, while framing and handshake
 * come from the record's block for the port in force. Out-of-range fields fall back to fixed
 * defaults. The session type and terminal flags also shape what is opened: PC-to-PC drops flow
 * control, short words change capture and graphics, and UTF-8 reaches exec programs. Port indexes
 * map to device paths and COM names through a lookup that may be absent.
 */
#include "comm/port_config.h"
#include "comm/port_map.h"
#include "platform/port_factory.h"
#include "session/session_limits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace telvora::comm;
using namespace telvora::session;
using telvora::platform::Parity;
using telvora::platform::StopBits;

TEST(PortConfig, RealSpeedsUpTo115200AndTheDriverFieldCapped) {
    SessionRecord r;
    r.portIndex = 1;
    r.baudIndex[1] = 9;
    // Index 9 opens the line at 115200, yet the driver block's baudRate field is held at 19200.
    // Index 42 lies outside the speeds and falls back to 2400.
    EXPECT_EQ(LineSettingsFor(r).baud, 115200u);
    EXPECT_EQ(PrepareBlockForOpen(r).baudRate, 19200);
    // The block is the record's own portSettings entry for portIndex 1, not a copy, so what
    // PrepareBlockForOpen writes stays in the record.
    EXPECT_EQ(&PrepareBlockForOpen(r), &r.portSettings[1]);
    r.baudIndex[1] = 6;
    EXPECT_EQ(LineSettingsFor(r).baud, 19200u);
    r.baudIndex[1] = 42;
    EXPECT_EQ(LineSettingsFor(r).baud, 2400u);
    EXPECT_EQ(TransferEstimateMs(9), 110u);
    EXPECT_EQ(TransferEstimateMs(-1), 4270u);
}

// Framing is read from portSettings[portIndex], here 2. Parity 3 means Mark and 4 means Space, and
// stop bits 2 means two. The invalid values 9, 9 and 7 give 8 data bits, no parity and one stop
// bit.
TEST(PortConfig, FramingFromTheBlockInForce) {
    SessionRecord r;
    r.portIndex = 2;
    r.portSettings[2].byteSize = 7;
    r.portSettings[2].parity = 3;
    r.portSettings[2].stopBits = 2;
    auto s = LineSettingsFor(r);
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.parity, Parity::Mark);
    EXPECT_EQ(s.stopBits, StopBits::Two);
    r.portSettings[2].parity = 4;
    EXPECT_EQ(LineSettingsFor(r).parity, Parity::Space);
    r.portSettings[2].byteSize = 9;
    r.portSettings[2].parity = 9;
    r.portSettings[2].stopBits = 7;
    s = LineSettingsFor(r);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, Parity::None);
    EXPECT_EQ(s.stopBits, StopBits::One);
}

// Each mode written by ApplyHandshake classifies back to itself. With the 4000-byte buffer, both
// limits are 400 whenever any flow control is on and 0 for None, and binary plus parity check are
// set in every case.
TEST(PortConfig, HandshakeBitsAndLimits) {
    struct Case {
        Handshake h;
        bool rtsCts, xon;
        std::uint16_t limit;
    } cases[] = {
        {Handshake::None, false, false, 0},
        {Handshake::Both, true, true, 400},
        {Handshake::Software, false, true, 400},
        {Handshake::Hardware, true, false, 400},
    };
    for (const Case& c : cases) {
        SessionRecord r;
        r.commBufferSize = 1; // 4000 bytes
        ApplyHandshake(r.portSettings[0], c.h);
        EXPECT_EQ(ClassifyHandshake(r.portSettings[0]), c.h);
        const auto s = LineSettingsFor(r);
        EXPECT_EQ(s.rtsCts, c.rtsCts);
        EXPECT_EQ(s.xonXoffOut, c.xon);
        EXPECT_EQ(s.xonXoffIn, c.xon);
        const auto& b = PrepareBlockForOpen(r);
        EXPECT_EQ(b.xonLim, c.limit);
        EXPECT_EQ(b.xoffLim, c.limit);
        EXPECT_EQ(b.flags1 & (kBinary | kParityCheck), kBinary | kParityCheck);
    }
}

// The block's disable bits hold an output line low while the port is open.
TEST(PortConfig, DtrAndRtsFollowTheDisableBits) {
    // All four mixes of the disable bits. A set bit turns its line off in the settings and
    // survives PrepareBlockForOpen unchanged.
    for (std::uint8_t bits : {0, int(kDtrDisable), int(kRtsDisable), kDtrDisable | kRtsDisable}) {
        SessionRecord r;
        r.portSettings[0].flags1 = static_cast<std::uint8_t>(kBinary | bits);
        const auto s = LineSettingsFor(r);
        EXPECT_EQ(s.dtr, (bits & kDtrDisable) == 0) << int(bits);
        EXPECT_EQ(s.rts, (bits & kRtsDisable) == 0) << int(bits);
        EXPECT_EQ(PrepareBlockForOpen(r).flags1 & (kDtrDisable | kRtsDisable), bits);
    }
}

// A PC-to-PC session runs with no flow control even though the block asks for both kinds.
// Preparing the block also clears kInX and kRtsFlow in the record itself, so the block then
// classifies as None.
TEST(PortConfig, PcToPcSessionsRunWithoutFlowControl) {
    SessionRecord r;
    r.sessionType = kPcToPcSession;
    ApplyHandshake(r.portSettings[0], Handshake::Both);
    const auto s = LineSettingsFor(r);
    EXPECT_FALSE(s.rtsCts || s.xonXoffIn || s.xonXoffOut);
    EXPECT_EQ(ClassifyHandshake(PrepareBlockForOpen(r)), Handshake::None);
    EXPECT_EQ(r.portSettings[0].flags2 & (kInX | kRtsFlow), 0);
}

// With the default 8-bit words, captureFilter[32] stays 0. Once byteSize is 7, the same call sets
// it to 1 and also sets noGraphicChars.
TEST(PortConfig, ShortWordsStripBitEight) {
    SessionRecord r;
    r.captureFilter[32] = 0;
    AdjustForWordLength(r);
    EXPECT_EQ(r.captureFilter[32], 0);
    r.portSettings[0].byteSize = 7;
    AdjustForWordLength(r);
    EXPECT_EQ(r.captureFilter[32], 1);
    EXPECT_EQ(r.noGraphicChars, 1);
}

// The kUtf8 flag counts only with VT-102 or None emulation. Ansi ignores it, and kIceColors alone
// never asks for UTF-8.
TEST(PortConfig, HostsAreToldUtf8ForUtf8VtAndNoneSessions) {
    struct Case {
        std::uint8_t termFlags, emulation;
        bool utf8;
    };
    // Emulation numbers: 0 Ansi, 2 None, 4 VT-102.
    for (Case c : {Case{kUtf8, 4, true}, Case{kUtf8, 2, true}, Case{kUtf8, 0, false},
                   Case{kIceColors, 4, false}}) {
        SessionRecord r;
        r.termFlags = c.termFlags;
        r.emulation = c.emulation;
        EXPECT_EQ(LineSettingsFor(r).terminal.utf8, c.utf8)
            << int(c.termFlags) << " emulation " << int(c.emulation);
    }
}

namespace {
// What a program on an exec: line of the session says about its locale, read through
// its pty.
std::string LocaleSeenBy(const SessionRecord& r) {
    // A shell on the pty echoes LANG, LC_CTYPE, LC_ALL and its charmap between brackets, so one
    // read shows every field.
    auto opened = telvora::platform::openPort(
        "exec:sh -c 'echo \"[$LANG|$LC_CTYPE|$LC_ALL|$(locale charmap)]\"'", LineSettingsFor(r));
    EXPECT_TRUE(opened) << opened.error.reason;
    if (!opened) return {};
    std::string out;
    std::uint8_t buf[256];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reading stops at the closing bracket or after 20 seconds. An empty read sleeps 5 ms rather
    // than spinning.
    while (out.find("]") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const std::size_t n = opened.port->read(buf);
        out.append(reinterpret_cast<char*>(buf), n);
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto from = out.find('['), to = out.find(']');
    // Only the bracketed part is returned. If it never arrived, the whole output is returned so a
    // failure shows what came.
    return from < to && to != std::string::npos ? out.substr(from, to - from + 1) : out;
}

// Sets (or, for nullptr, unsets) an environment variable for one test.
struct ScopedEnv {
    // A variable that was unset before stays without a saved value, so the destructor unsets it
    // again rather than restoring an empty one.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    const char* name_;
    std::optional<std::string> old_;
};
} // namespace

// A UTF-8 session's program gets a UTF-8 character type; any other session's program is
// not told UTF-8 even when the user's own locale is (its terminal shows 8-bit bytes).
TEST(PortConfig, ExecProgramsAreToldTheSessionsCharacterType) {
    struct Case {
        const char* lang;
        const char* lcAll;
        int emulation;
        bool utf8;
        std::string seen;
    };
    // Emulation numbers: 0 Ansi, 2 None, 4 VT-102.
    const Case cases[] = {
        {nullptr, nullptr, 4, true, "[C.UTF-8|C.UTF-8||UTF-8]"},
        {"C.UTF-8", nullptr, 4, true, "[C.UTF-8|||UTF-8]"},
        {"C", "C", 2, true, "[C.UTF-8|C.UTF-8||UTF-8]"},
        {"C.UTF-8", nullptr, 4, false, "[C.UTF-8|C||ANSI_X3.4-1968]"},
        {"C", "C.UTF-8", 4, false, "[C.UTF-8|C||ANSI_X3.4-1968]"},
        {"C.UTF-8", nullptr, 0, true, "[C.UTF-8|C||ANSI_X3.4-1968]"}, // Ansi takes no UTF-8
        {"C", nullptr, 4, false, "[C|||ANSI_X3.4-1968]"},
    };
    // LC_CTYPE stays unset for the whole test, so its field shows only what the port itself gives
    // the program.
    ScopedEnv noCtype("LC_CTYPE", nullptr);
    for (const Case& c : cases) {
        // These are scoped to one iteration, so each case starts from the environment before it.
        // In every case the program sees LC_ALL empty. A UTF-8 session lifts a missing or plain C
        // LANG to C.UTF-8. Other sessions get LC_CTYPE=C only when the user's locale would have
        // been UTF-8.
        ScopedEnv lang("LANG", c.lang), all("LC_ALL", c.lcAll);
        SessionRecord r;
        r.emulation = static_cast<std::uint8_t>(c.emulation);
        r.termFlags = c.utf8 ? kUtf8 : 0;
        EXPECT_EQ(LocaleSeenBy(r), c.seen)
            << (c.lang ? c.lang : "-") << " " << (c.lcAll ? c.lcAll : "-") << " emulation "
            << c.emulation << " utf8 " << c.utf8;
    }
}

TEST(PortMap, PortsSectionOrSerialDevices) {
    // COM2 maps to a device, COM3 has an empty entry, and every other key is missing.
    auto lookup = [](std::string_view key) -> std::optional<std::string> {
        if (key == "COM2") return "/dev/ttyUSB0";
        if (key == "COM3") return "";
        return std::nullopt;
    };
    // Index 0, with no entry, and index 2, whose entry is empty, both fall back to /dev/ttyS plus
    // the index. Indexes 7 and -1 give ttyS3, the latter with a null lookup, and PortName(7) gives
    // COM4.
    EXPECT_EQ(PortDevice(0, lookup), "/dev/ttyS0");
    EXPECT_EQ(PortDevice(1, lookup), "/dev/ttyUSB0");
    EXPECT_EQ(PortDevice(2, lookup), "/dev/ttyS2");
    EXPECT_EQ(PortDevice(7, lookup), "/dev/ttyS3");
    EXPECT_EQ(PortDevice(-1, nullptr), "/dev/ttyS3");
    EXPECT_EQ(PortName(7), "COM4");
}
