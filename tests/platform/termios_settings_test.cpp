// LineSettings -> termios flags, including the framing a pseudo-terminal cannot show.
#include "platform/termios_settings.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

using namespace telvora::platform;

namespace {

// One row of the table: the settings to apply, then the cflag and iflag bits that must end up set
// or clear; bits named in neither mask are not checked.
struct FramingCase {
    const char* name;
    LineSettings s;
    tcflag_t cflagSet;   // must be set
    tcflag_t cflagClear; // must be clear
    tcflag_t iflagSet, iflagClear;
};

TEST(TermiosSettings, FramingAndFlowFlags) {
    // Termios has no flag for one and a half stop bits, so the 5N1.5 row expects CSTOPB, as for
    // two. Mark parity is PARENB with PARODD and CMSPAR, and space is PARENB with CMSPAR but
    // without PARODD.
    const FramingCase cases[] = {
        {"8N1",
         {9600, 8, Parity::None, StopBits::One, false, false, false},
         CS8,
         PARENB | CSTOPB | CRTSCTS,
         0,
         IXON | IXOFF},
        {"7E1",
         {2400, 7, Parity::Even, StopBits::One, false, false, false},
         CS7 | PARENB,
         PARODD | CMSPAR,
         0,
         0},
        {"7O2",
         {2400, 7, Parity::Odd, StopBits::Two, false, false, false},
         CS7 | PARENB | PARODD | CSTOPB,
         CMSPAR,
         0,
         0},
        {"8M1",
         {2400, 8, Parity::Mark, StopBits::One, false, false, false},
         CS8 | PARENB | PARODD | CMSPAR,
         0,
         0,
         0},
        {"8S1",
         {2400, 8, Parity::Space, StopBits::One, false, false, false},
         CS8 | PARENB | CMSPAR,
         PARODD,
         0,
         0},
        {"5N1.5",
         {300, 5, Parity::None, StopBits::OneAndHalf, false, false, false},
         CS5 | CSTOPB,
         0,
         0,
         0},
        {"6N1", {300, 6, Parity::None, StopBits::One, false, false, false}, CS6, 0, 0, 0},
        {"rts/cts",
         {115200, 8, Parity::None, StopBits::One, true, false, false},
         CS8 | CRTSCTS,
         0,
         0,
         IXON | IXOFF},
        {"xon out",
         {115200, 8, Parity::None, StopBits::One, false, true, false},
         CS8,
         CRTSCTS,
         IXON,
         IXOFF},
        {"xon in",
         {115200, 8, Parity::None, StopBits::One, false, false, true},
         CS8,
         0,
         IXOFF,
         IXON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        termios t{};
        // Every framing bit and both flow bits start set, so a row passes only if
        // applyLineSettings clears what it must, not because the record began at zero.
        t.c_cflag = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS; // all dirty
        t.c_iflag = IXON | IXOFF;
        makeRaw(t);
        ASSERT_TRUE(applyLineSettings(t, c.s));
        // CSIZE is a field of several bits, so it is compared whole: CS8 contains the bits of CS7,
        // and a mask test like the next line's would let CS8 pass for a 7-bit row.
        EXPECT_EQ(t.c_cflag & CSIZE, c.cflagSet & CSIZE);
        EXPECT_EQ(t.c_cflag & (c.cflagSet & ~CSIZE), c.cflagSet & ~CSIZE);
        EXPECT_EQ(t.c_cflag & c.cflagClear, 0u);
        EXPECT_EQ(t.c_iflag & c.iflagSet, c.iflagSet);
        EXPECT_EQ(t.c_iflag & c.iflagClear, 0u);
        // Both directions must carry the speed the row asked for.
        EXPECT_EQ(speedValue(cfgetospeed(&t)), c.s.baud);
        EXPECT_EQ(speedValue(cfgetispeed(&t)), c.s.baud);
        // lineSettingsOf must read the same data bits, parity and RTS/CTS back out of the flags
        // just written.
        LineSettings back = lineSettingsOf(t);
        EXPECT_EQ(back.dataBits, c.s.dataBits);
        EXPECT_EQ(back.parity, c.s.parity);
        EXPECT_EQ(back.rtsCts, c.s.rtsCts);
    }
}

// The record starts with the usual cooked flags so each one can be seen cleared.
TEST(TermiosSettings, RawModePassesBytesUnchanged) {
    termios t{};
    t.c_iflag = ICRNL | ISTRIP | INLCR | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    makeRaw(t);
    EXPECT_EQ(t.c_iflag & (ICRNL | ISTRIP | INLCR | BRKINT), 0u);
    // Breaks are ignored rather than cleared, and CREAD with CLOCAL lets the port receive without
    // waiting on modem lines.
    EXPECT_TRUE(t.c_iflag & IGNBRK);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
}

// With RTS/CTS the driver drives RTS from its buffer: the session's RTS bit stays out.
TEST(TermiosSettings, ModemControlRaisesOrLowersDtrAndRts) {
    struct Case {
        bool dtr, rts, rtsCts;
        int raise, lower;
    } cases[] = {
        {true, true, false, TIOCM_DTR | TIOCM_RTS, 0},
        {false, true, false, TIOCM_RTS, TIOCM_DTR},
        {true, false, false, TIOCM_DTR, TIOCM_RTS},
        {false, false, false, 0, TIOCM_DTR | TIOCM_RTS},
        {true, false, true, TIOCM_DTR, 0},
        {false, true, true, 0, TIOCM_DTR},
    };
    for (const Case& c : cases) {
        // Fields not named keep their defaults; only flow control, DTR and RTS vary between rows.
        const ModemControl m = modemControlFor({.rtsCts = c.rtsCts, .dtr = c.dtr, .rts = c.rts});
        // The streamed bools name the row that failed, for example 101 for DTR on, RTS off and
        // RTS/CTS on.
        EXPECT_EQ(m.raise, c.raise) << c.dtr << c.rts << c.rtsCts;
        EXPECT_EQ(m.lower, c.lower) << c.dtr << c.rts << c.rtsCts;
    }
}

// A speed of zero and data bits outside five to eight are refused.
TEST(TermiosSettings, RejectsWhatTermiosCannotDo) {
    termios t{};
    cfsetospeed(&t, B9600);
    termios before = t;
    EXPECT_FALSE(applyLineSettings(t, {.baud = 0, .dataBits = 8}));
    EXPECT_FALSE(applyLineSettings(t, {.baud = 9600, .dataBits = 9}));
    EXPECT_FALSE(applyLineSettings(t, {.baud = 9600, .dataBits = 4}));
    // The refused calls must leave the record's speed as it was.
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&before));
}

// A rate without a constant keeps the record's speed: the port sets it by number.
TEST(TermiosSettings, RateWithoutAConstantLeavesTheSpeedToThePort) {
    termios t{};
    cfsetospeed(&t, B9600);
    // 250000 has no B constant, yet the call still succeeds: the data bits change to seven while
    // B9600 stays in the record.
    ASSERT_TRUE(applyLineSettings(t, {.baud = 250000, .dataBits = 7}));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS7));
}

TEST(TermiosSettings, EverySpeedOfTheSpeedTableHasAConstant) {
    // Every rate listed, up to 921600, must have a constant, and speedValue must turn that
    // constant back into the same number.
    for (std::uint32_t baud : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u,
                               115200u, 230400u, 460800u, 921600u}) {
        auto c = speedConstant(baud);
        ASSERT_TRUE(c) << baud;
        EXPECT_EQ(speedValue(*c), baud);
    }
}

} // namespace
