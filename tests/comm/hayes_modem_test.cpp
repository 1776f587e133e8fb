// The software modem against bytes written out by hand: echo, verbal and numeric results,
// S-registers, dial scenarios, the "+++" guard times, DCD and rings.
#include "comm/modem_sim/hayes_modem.h"
#include "comm/modem_sim/modem_port.h"

#include <gtest/gtest.h>

#include <string>

using telvora::comm::modem::HayesModem;
using telvora::comm::modem::Scenario;

namespace {

// Feeds the text as if the computer typed it, and returns everything the modem queued for the
// computer, echo included.
std::string say(HayesModem& m, const std::string& text) {
    m.fromComputer({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    auto out = m.takeOutput();
    return {out.begin(), out.end()};
}

// Advances the clock in 55 ms steps until at least ms has passed: 220 takes four steps, 990 takes
// eighteen, and 6000 takes 110 steps, or 6050 ms.
std::string after(HayesModem& m, int ms) {
    for (int t = 0; t < ms; t += 55)
        m.advance(55);
    auto out = m.takeOutput();
    return {out.begin(), out.end()};
}

struct Row {
    const char* input;
    const char* output;
};

// Echo repeats each character as it arrives, so E0 takes effect only after its own line is echoed.
// Verbal results are framed by CR LF, numeric ones end in a bare CR, and Q1 gives none. S7?
// answers with three digits. Out-of-range settings and unknown commands give ERROR, or 4 with V0.
// Backspaces edit the line, and junk before AT is skipped.
TEST(HayesModem, CommandsAnswerAsWrittenOut) {
    const Row rows[] = {
        {"AT\r", "AT\r\r\nOK\r\n"},
        {"at\r", "at\r\r\nOK\r\n"},
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"ATE0V0\r", "ATE0V0\r0\r"},
        {"ATE0Q1\r", "ATE0Q1\r"},
        {"ATE0X4&C1&D2L2M1S0=0S7=45\r", "ATE0X4&C1&D2L2M1S0=0S7=45\r\r\nOK\r\n"},
        {"ATE0S7=45S7?\r", "ATE0S7=45S7?\r\r\n045\r\n\r\nOK\r\n"},
        {"ATE0V0S12?\r", "ATE0V0S12?\r050\r\n0\r"},
        {"ATE9\r", "ATE9\r\r\nERROR\r\n"},
        {"ATS99=1\r", "ATS99=1\r\r\nERROR\r\n"},
        {"ATS3=300\r", "ATS3=300\r\r\nERROR\r\n"},
        {"AT&Q\r", "AT&Q\r\r\nERROR\r\n"},
        {"ATV0Y\r", "ATV0Y\r4\r"},
        {"ATO\r", "ATO\r\r\nNO CARRIER\r\n"},
        {"ATA\r", "ATA\r\r\nNO CARRIER\r\n"},
        {"ATH0\r", "ATH0\r\r\nOK\r\n"},
        {"ATT\r", "ATT\r\r\nOK\r\n"},
        {"ATD;\r", "ATD;\r\r\nOK\r\n"},
        {"ATE0\x08\x08"
         "E0\r",
         "ATE0\x08\x08"
         "E0\r\r\nOK\r\n"},
        {"xyzAT\r", "xyzAT\r\r\nOK\r\n"},
        {"ATV0E0Z\r", "ATV0E0Z\r\r\nOK\r\n"}, // Z answers in the restored form
    };
    for (const Row& r : rows) {
        // A new modem for each row, so no setting carries over.
        HayesModem m;
        EXPECT_EQ(say(m, r.input), r.output) << r.input;
    }
}

// After Z, echo and verbal results are back and S0 is 0 again. ATZ itself is not echoed because E0
// was still in force while it was typed.
TEST(HayesModem, ZRestoresFactoryDefaults) {
    HayesModem m;
    say(m, "ATE0V0S0=3\r");
    EXPECT_EQ(say(m, "ATZ\r"), "\r\nOK\r\n");
    EXPECT_EQ(say(m, "AT\r"), "AT\r\r\nOK\r\n");
    EXPECT_EQ(m.sRegister(0), 0);
}

// 200 E's overflow the command line, so it is refused with ERROR. A/ needs no CR and repeats ATE0,
// the last accepted line.
TEST(HayesModem, OverlongCommandLineIsAnError) {
    HayesModem m;
    say(m, "ATE0\r");
    std::string longLine = "AT" + std::string(200, 'E') + "\r";
    EXPECT_EQ(say(m, longLine), "\r\nERROR\r\n");
    EXPECT_EQ(say(m, "A/"), "\r\nOK\r\n") << "A/ repeats the last good line (E0)";
}

// setup picks the result form. X0 reduces the 9600 connect code 13 to plain CONNECT, 1. X3 turns
// no dial tone from 6 into 3. DCD follows the call, except that with &C0 it stays on.
TEST(HayesModem, DialScenariosGiveTheirResults) {
    struct Case {
        Scenario s;
        const char* setup;
        const char* result;
        bool dcd;
    };
    Scenario connect9600;
    connect9600.speed = 9600;
    connect9600.connectCode = 13;
    Scenario rel = connect9600;
    rel.connectText = "CONNECT 9600/REL";
    Scenario noTone;
    noTone.outcome = Scenario::Outcome::NoDialtone;
    Scenario noCarrier;
    noCarrier.outcome = Scenario::Outcome::NoCarrier;
    Scenario noAnswer;
    noAnswer.outcome = Scenario::Outcome::NoAnswer;
    const Case cases[] = {
        {connect9600, "ATE0&C1\r", "\r\nCONNECT 9600\r\n", true},
        {connect9600, "ATE0V0&C1\r", "13\r", true},
        {connect9600, "ATE0V0X0&C1\r", "1\r", true},
        {rel, "ATE0&C1\r", "\r\nCONNECT 9600/REL\r\n", true},
        {noTone, "ATE0V0&C1\r", "6\r", false},
        {noTone, "ATE0V0X3&C1\r", "3\r", false},
        {noCarrier, "ATE0&C1\r", "\r\nNO CARRIER\r\n", false},
        {noAnswer, "ATE0V0&C1\r", "8\r", false},
        {connect9600, "ATE0V0&C0\r", "13\r", true},
    };
    for (const Case& c : cases) {
        HayesModem m;
        m.setScenario("5551234", c.s);
        say(m, c.setup);
        EXPECT_EQ(say(m, "ATDT555-1234\r"), "") << "the answer comes after the dial delay";
        EXPECT_EQ(after(m, 220), c.result) << c.setup;
        EXPECT_EQ(m.dcd(), c.dcd) << c.setup;
    }
}

// The first two dials to the number get BUSY (7) and the third connects with code 10. dialCount
// counts all three attempts.
TEST(HayesModem, BusyTimesThenConnectsAndCounts) {
    HayesModem m;
    Scenario s;
    s.busyTimes = 2;
    s.connectCode = 10;
    m.setScenario("5551234", s);
    say(m, "ATE0V0&C1\r");
    for (int i = 0; i < 2; ++i) {
        say(m, "ATDP5551234\r");
        EXPECT_EQ(after(m, 220), "7\r");
        EXPECT_FALSE(m.dcd());
    }
    say(m, "ATDP5551234\r");
    EXPECT_EQ(after(m, 220), "10\r");
    EXPECT_TRUE(m.dcd());
    EXPECT_EQ(m.dialCount("5551234"), 3);
}

// Silence gives no result even after a minute. Any character typed during the dial aborts it with
// NO CARRIER, 3.
TEST(HayesModem, SilenceAnswersNothingUntilAKeyAborts) {
    HayesModem m;
    Scenario s;
    s.outcome = Scenario::Outcome::Silence;
    m.setDefaultScenario(s);
    say(m, "ATE0V0\r");
    say(m, "ATD1\r");
    EXPECT_EQ(after(m, 60000), "");
    EXPECT_EQ(say(m, "x"), "3\r");
}

// A semicolon after the number ends the dial with OK and places no call.
TEST(HayesModem, SemicolonReturnsToCommandModeWithoutACall) {
    HayesModem m;
    say(m, "ATE0&C1\r");
    say(m, "ATDT5551234;\r");
    EXPECT_EQ(after(m, 220), "\r\nOK\r\n");
    EXPECT_FALSE(m.callUp());
}

// Fixture: a call up at 2400 with DCD following the carrier, numeric results.
class OnlineModem : public ::testing::Test {
protected:
    // toRemote collects what the modem passes to the far end, and onCallDown counts dropped calls.
    // The ASSERT ends the test at once if the connect fails.
    void SetUp() override {
        m.toRemote = [this](std::span<const std::uint8_t> b) { remote.append(b.begin(), b.end()); };
        m.onCallDown = [this] { ++callsDown; };
        say(m, "ATE0V0&C1\r");
        say(m, "ATD5551234\r");
        ASSERT_EQ(after(m, 220), "10\r");
    }
    HayesModem m;
    std::string remote;
    int callsDown = 0;
};

// S12 reads 050 by default and 10 means 200 ms, so the guard time is 1000 ms. 990 ms of silence
// after +++ is too short; one more 55 ms step reaches 1045 ms and gives OK, 0.
TEST_F(OnlineModem, EscapeNeedsGuardTimeBeforeAndAfter) {
    after(m, 1100);
    EXPECT_EQ(say(m, "+++"), "");
    EXPECT_EQ(after(m, 990), "") << "not before a full guard time of silence after it";
    EXPECT_EQ(after(m, 55), "0\r");
    EXPECT_EQ(remote, "+++") << "the escape characters still go to the remote end";
    EXPECT_TRUE(m.dcd()) << "the call stays up in command mode";
    EXPECT_EQ(say(m, "ATH0\r"), "0\r");
    EXPECT_FALSE(m.dcd());
    EXPECT_EQ(callsDown, 1);
}

// Each +++ here fails one of the conditions, so every character is data and the modem stays
// online.
TEST_F(OnlineModem, EscapeWithoutLeadingSilenceOrFollowedByDataIsData) {
    EXPECT_EQ(say(m, "x+++"), "");
    EXPECT_EQ(after(m, 2000), "") << "no silence before the escape";
    EXPECT_EQ(say(m, "+++y"), "");
    EXPECT_EQ(after(m, 2000), "") << "data right after the escape";
    EXPECT_EQ(say(m, "++++"), "");
    EXPECT_EQ(after(m, 2000), "") << "four escape characters";
    EXPECT_EQ(remote, "x++++++y++++");
    EXPECT_TRUE(m.online());
}

TEST_F(OnlineModem, S12SetsTheGuardTime) {
    after(m, 1100);
    say(m, "+++");
    ASSERT_EQ(after(m, 1100), "0\r");
    // O on the same line goes back online right after S12 is set.
    say(m, "ATS12=10O\r"); // 200 ms
    // Drops the replies to the command line, so the next check sees only the escape's result.
    m.takeOutput();
    after(m, 220);
    say(m, "+++");
    EXPECT_EQ(after(m, 220), "0\r");
}

TEST_F(OnlineModem, RemoteDataAndHangUpReachTheComputer) {
    const std::uint8_t banner[] = {'h', 'i', 0};
    m.fromRemote(banner);
    // Remote bytes reach the computer unchanged, a NUL included.
    EXPECT_EQ(after(m, 55), std::string("hi\0", 3));
    m.remoteHangUp();
    EXPECT_EQ(after(m, 55), "3\r");
    EXPECT_FALSE(m.dcd());
    EXPECT_EQ(callsDown, 1);
}

// With the default &D0, a DTR drop leaves the call up. After escaping and going back online with
// &D2, the same drop hangs up.
TEST_F(OnlineModem, DtrDropHangsUpWithAmpersandD2) {
    m.setDtr(false);
    EXPECT_TRUE(m.callUp()) << "&D0 ignores DTR";
    m.setDtr(true);
    after(m, 1100);
    say(m, "+++");
    after(m, 1100);
    say(m, "AT&D2O\r");
    m.takeOutput();
    m.setDtr(false);
    EXPECT_FALSE(m.dcd());
}

// An incoming call reports RING (2) at once and again every six seconds, counting the rings in S1.
// ATA answers it with the ring scenario's code 13.
TEST(HayesModem, RingsAndAnswers) {
    HayesModem m;
    say(m, "ATE0V0&C1\r");
    Scenario in;
    in.connectCode = 13;
    in.speed = 9600;
    m.ring(in);
    EXPECT_EQ(after(m, 55), "2\r");
    EXPECT_EQ(after(m, 6000), "2\r") << "rings again every six seconds";
    EXPECT_EQ(m.sRegister(1), 2);
    say(m, "ATA\r");
    EXPECT_EQ(after(m, 220), "13\r");
    EXPECT_TRUE(m.dcd());
}

// With S0=2 the second ring answers by itself. A ring without a scenario connects at 2400,
// reported in verbal form because V was never changed.
TEST(HayesModem, AutoAnswerAfterS0Rings) {
    HayesModem m;
    say(m, "ATE0S0=2\r");
    m.ring();
    EXPECT_EQ(after(m, 55), "\r\nRING\r\n");
    EXPECT_EQ(after(m, 6200), "\r\nRING\r\n\r\nCONNECT 2400\r\n");
}

} // namespace

namespace {

using telvora::comm::modem::ModemPort;

// A single read of up to 256 bytes, which holds every reply used here.
std::string readAll(ModemPort& p) {
    std::uint8_t buf[256];
    std::size_t n = p.read(buf);
    return {buf, buf + n};
}

// The port's modem runs on the injected clock, so the dial result appears only when now moves. The
// dial line is not echoed because E0 took effect before it. 200 ms later the three bytes of 13\r
// are waiting and DCD is raised.
TEST(ModemPort, AnswersDialsAndRaisesDcdOnItsClock) {
    std::int64_t now = 1000;
    ModemPort port("COM1", {}, [&] { return now; });
    Scenario s;
    s.connectCode = 13;
    s.speed = 9600;
    port.modem().setScenario("5551234", s);
    const std::string cmd = "ATE0V0&C1\rATDT5551234\r";
    port.write({reinterpret_cast<const std::uint8_t*>(cmd.data()), cmd.size()});
    EXPECT_EQ(readAll(port), "ATE0V0&C1\r0\r") << "echo ends after the line that turns it off";
    EXPECT_FALSE(port.modemLines().dcd);
    now += 200;
    EXPECT_EQ(port.pendingIn(), 3u);
    EXPECT_EQ(readAll(port), "13\r");
    EXPECT_TRUE(port.modemLines().dcd);
}

// WithModemPorts wraps an opener: "modem:" opens the software modem, and any other name goes to
// the wrapped opener. That opener's empty result tests false here, and passedOn shows that exactly
// one name was passed on.
TEST(ModemPort, ModemDevicesOpenAsTheSoftwareModem) {
    int passedOn = 0;
    auto open = telvora::comm::modem::WithModemPorts(
        [&](const std::string&, const telvora::platform::LineSettings&) {
            ++passedOn;
            return telvora::platform::OpenResult{};
        });
    auto r = open("modem:", {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r.port->name(), "modem:");
    const std::string at = "AT\r";
    r.port->write({reinterpret_cast<const std::uint8_t*>(at.data()), at.size()});
    std::uint8_t buf[32];
    EXPECT_EQ(std::string(buf, buf + r.port->read(buf)), "AT\r\r\nOK\r\n");
    EXPECT_FALSE(open("/dev/ttyS0", {}));
    EXPECT_EQ(passedOn, 1);
}

} // namespace
