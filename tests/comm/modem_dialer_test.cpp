// The dialer on a fake tick against the software modem in the same process: every byte
// the dialer sends goes into the modem, every byte the modem says goes to whoever owns
// the line (the dialer while it holds its claim, else the terminal).
#include "comm/modem_dialer.h"
#include "comm/modem_profile.h"
#include "comm/modem_sim/hayes_modem.h"
#include "comm/modem_sim/modem_port.h"
#include "comm/receive_service.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace telvora::comm;
using modem::HayesModem;
using modem::Scenario;

// Settings use caret notation, and ^M goes out as CR. E0V0 turns echo off and gives numeric
// answers, which the dialer needs. The empty errorFreeInit step is skipped.
ModemProfile hayesPreset() {
    ModemProfile p;
    p.init = "AT&FE0V0X4^M";
    p.activeDcd = "AT&C1^M";
    p.ignoreDtr = "AT&D0^M";
    p.errorFreeInit = "";
    p.speakerVol = "ATL2^M";
    p.speakerCtl = "ATM1^M";
    p.dialPrefix = "ATDT";
    p.dialSuffix = "^M";
    p.disconnect = "+++ATH0^M";
    p.answer = "ATS0=1^M";
    // std::nullopt marks an empty field, which matches no answer.
    p.resultCodes = {0, 7, 4, 6, 1, std::nullopt, 5, 10, std::nullopt, 11, 13, 16};
    p.portBaud = 2400;
    return p;
}

// Stands in for the program. It records each request the dialer makes, keyed by tick, and joins
// the dialer to an in-process HayesModem.
class Harness : public DialerHost {
public:
    explicit Harness(ModemProfile p = hayesPreset(), DialRequest r = {"5551234", "", false, false})
        : dialer(*this, std::move(p), std::move(r)) {}

    // Records the bytes under the current tick so timing can be checked, then passes them to the
    // modem.
    void sendToLine(std::span<const std::uint8_t> b) override {
        sent[tick].append(b.begin(), b.end());
        modem.fromComputer(b);
    }
    void status(int id, const std::string& extra) override { statuses.emplace_back(id, extra); }
    void message(int id) override { messages.push_back(id); }
    void setLineSpeed(int baud) override { speed = baud; }
    // Only one owner at a time: a claim fails while another is held.
    bool claimLine(LineOwner* o) override {
        if (owner) return false;
        owner = o;
        return true;
    }
    // Leftover bytes the dialer did not consume go to the terminal, so data read along with
    // CONNECT is not lost.
    void releaseLine(LineOwner* o, std::span<const std::uint8_t> leftover) override {
        ASSERT_EQ(o, owner);
        owner = nullptr;
        terminal.append(leftover.begin(), leftover.end());
    }
    void connected(int s) override { connectedAt = tick, connectSpeed = s; }
    void disconnect(int id) override { disconnects.emplace_back(tick, id); }
    void carrierLost() override { ++carrierLosses; }

    // One tick: the dialer's step, then the modem's time, then the line.
    void step() {
        // Order within a tick: the dialer acts on the carrier, the modem runs 55 ms, then its
        // output is delivered. A reply to a command sent in this tick is therefore acted on in the
        // next one.
        ++tick;
        // When carrier is set, it overrides the modem's DCD to simulate a carrier loss.
        dialer.tick(carrier ? *carrier : modem.dcd());
        modem.advance(55);
        auto out = modem.takeOutput();
        if (owner) {
            std::size_t n = owner->take(out);
            // The owning dialer must take every byte it is given.
            ASSERT_EQ(n, out.size());
        } else {
            terminal.append(out.begin(), out.end());
        }
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i)
            step();
    }
    // Steps until done holds or bound steps have run, and returns done() so the caller can assert
    // it was reached.
    template <class Pred> bool runUntil(Pred done, int bound = 5000) {
        for (int i = 0; i < bound && !done(); ++i)
            step();
        return done();
    }
    int countStatus(int id) const {
        int n = 0;
        for (auto& s : statuses)
            n += s.first == id;
        return n;
    }

    HayesModem modem;
    ModemDialer dialer;
    int tick = 0;
    std::map<int, std::string> sent;
    std::vector<std::pair<int, std::string>> statuses;
    std::vector<int> messages;
    std::vector<std::pair<int, int>> disconnects;
    std::optional<bool> carrier;
    LineOwner* owner = nullptr;
    std::string terminal;
    int speed = 2400, connectedAt = -1, connectSpeed = 0, carrierLosses = 0;
};

TEST(ModemDialer, InitOrderAndTiming) {
    Harness h;
    // start sends the init command at tick 0, before any step.
    h.dialer.start();
    h.run(53);
    EXPECT_EQ(h.sent.size(), 1u) << "54 ticks for the modem after the first command";
    h.run(10);
    std::map<int, std::string> expected = {{0, "AT&FE0V0X4\r"},
                                           {54, "AT&C1\r"},
                                           {55, "AT&D0\r"},
                                           // the empty error-free command goes on at once
                                           {57, "ATL2\r"},
                                           {58, "ATM1\r"},
                                           {60, "ATDT5551234\r"}};
    EXPECT_EQ(h.sent, expected);
    // The dial answers CONNECT at the profile's 2400 baud and the dialer is online.
    EXPECT_EQ(h.dialer.state(), ModemDialer::Online);
    EXPECT_EQ(h.connectSpeed, 2400);
    EXPECT_EQ(h.owner, nullptr) << "the line goes back to the terminal at CONNECT";
}

TEST(ModemDialer, EmptyInitGoesOnAtTheFirstTick) {
    ModemProfile p = hayesPreset();
    // With init empty, activeDcd goes out on the first step instead of after the init wait.
    p.init.clear();
    p.activeDcd = "AT&FE0V0&C1^M";
    Harness h(p);
    h.dialer.start();
    h.run(1);
    EXPECT_EQ(h.sent[1], "AT&FE0V0&C1\r");
}

TEST(ModemDialer, VerbalRepliesAreNotAnswers) {
    ModemProfile p = hayesPreset();
    // Without V0 the modem answers in words, which the dialer does not count. The next command's
    // 9-tick answer wait runs out and ends the dial with NotResponding at tick 63.
    p.init = "AT&FE0^M"; // the modem stays verbal
    Harness h(p);
    h.dialer.start();
    h.run(70);
    ASSERT_EQ(h.disconnects.size(), 1u);
    EXPECT_EQ(h.disconnects[0], std::make_pair(54 + 9, modem_msg::NotResponding));
    EXPECT_EQ(h.owner, nullptr);
}

TEST(ModemDialer, BusyAndRedial) {
    struct Case {
        bool redial;
        // attempts and waitSeconds go into the profile and busyTimes into the modem's scenario;
        // the other fields are expected results.
        int attempts, waitSeconds, busyTimes;
        int dials, countdownTexts, busyStatus;
        bool connects;
        int message;
    };
    const Case cases[] = {
        // three attempts, all busy: three dials, two countdowns, a quiet disconnect
        {true, 3, 2, 5, 3, 2, 2, false, 0},
        // a wait of 0 still redials, and connects the second time
        {true, 2, 0, 1, 2, 0, 1, true, 0},
        {true, -4, 3, 1, 1, 0, 0, false, 0}, // 0 or fewer attempts is one
        {false, 3, 2, 1, 1, 0, 0, false, modem_msg::LineBusy},
    };
    for (const Case& c : cases) {
        ModemProfile p = hayesPreset();
        p.redialEnabled = c.redial;
        p.redialAttempts = c.attempts;
        p.redialWaitSeconds = c.waitSeconds;
        Harness h(p);
        Scenario s;
        s.busyTimes = c.busyTimes;
        h.modem.setScenario("5551234", s);
        h.dialer.start();
        // Runs until the dial ends, by either a disconnect or a connect.
        ASSERT_TRUE(h.runUntil([&] { return !h.disconnects.empty() || h.connectedAt >= 0; }));
        EXPECT_EQ(h.modem.dialCount("5551234"), c.dials) << c.attempts;
        EXPECT_EQ(h.countStatus(modem_msg::WaitingToRedial), c.countdownTexts) << c.attempts;
        EXPECT_EQ(h.countStatus(modem_msg::LineBusy), c.busyStatus) << c.attempts;
        EXPECT_EQ(h.connectedAt >= 0, c.connects) << c.attempts;
        if (!c.connects) {
            EXPECT_EQ(h.disconnects.at(0).second, c.message) << c.attempts;
        }
        // The redial countdown never ends below zero.
        EXPECT_GE(h.dialer.redialCountdown(), 0);
    }
}

TEST(ModemDialer, RedialWaitsTheCountdownInSeconds) {
    ModemProfile p = hayesPreset();
    p.redialEnabled = true;
    p.redialAttempts = 2;
    p.redialWaitSeconds = 3;
    Harness h(p);
    Scenario s;
    s.busyTimes = 1;
    h.modem.setScenario("5551234", s);
    h.dialer.start();
    h.runUntil([&] { return h.connectedAt >= 0; });
    std::vector<int> dialTicks;
    for (auto& [t, text] : h.sent)
        if (text.rfind("ATDT", 0) == 0) dialTicks.push_back(t);
    ASSERT_EQ(dialTicks.size(), 2u);
    // the busy answer is read two ticks after the dial, then 3 x 18 ticks, then the dial tick
    EXPECT_EQ(dialTicks[1] - dialTicks[0], 2 + 3 * 18 + 1);
    std::vector<std::string> shown;
    for (auto& st : h.statuses)
        if (st.first == modem_msg::WaitingToRedial) shown.push_back(st.second);
    // During the three-second wait, the waiting status is posted twice, with extra text 2 and then
    // 1.
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1"}));
}

TEST(ModemDialer, ConnectSpeedSwitchAndFirstBytes) {
    // For both fixBaud settings, the call connects with code 13 at 9600.
    for (bool fixBaud : {false, true}) {
        ModemProfile p = hayesPreset();
        p.fixBaud = fixBaud;
        Harness h(p);
        Scenario s;
        s.connectCode = 13;
        s.speed = 9600;
        h.modem.setScenario("5551234", s);
        // The split keeps the \x18 escape from also taking the following B as a hex digit.
        const std::string banner = "Welcome\r\n**\x18"
                                   "B00000000000000\r\n";
        // The banner is queued from the remote as the call comes up, so it can arrive together
        // with the CONNECT answer.
        h.modem.onCallUp = [&](const std::string&) {
            h.modem.fromRemote(
                {reinterpret_cast<const std::uint8_t*>(banner.data()), banner.size()});
        };
        h.dialer.start();
        ASSERT_TRUE(h.runUntil([&] { return h.connectedAt >= 0; }));
        // With fixBaud the port stays at the profile's 2400; otherwise the line switches to the
        // connect speed.
        EXPECT_EQ(h.speed, fixBaud ? 2400 : 9600);
        // The status shows the connect speed followed by REL for code 13.
        EXPECT_EQ(h.statuses.back(), std::make_pair(modem_msg::OnLine, std::string("9600 REL")));
        EXPECT_EQ(h.terminal, banner) << "the remote's first bytes reach the terminal";
    }
}

TEST(ModemDialer, NoDialToneNoAnswerAndUnknownCodes) {
    struct Case {
        Scenario::Outcome outcome;
        bool skipUnused;
        int message;
    };
    // Each way a dial can fail must end in its own disconnect message.
    const Case cases[] = {
        {Scenario::Outcome::NoDialtone, false, modem_msg::NoDialTone},
        {Scenario::Outcome::NoCarrier, false, modem_msg::NoAnswer},
        {Scenario::Outcome::NoAnswer, false, modem_msg::BadConnectCode},
    };
    for (const Case& c : cases) {
        Harness h;
        Scenario s;
        s.outcome = c.outcome;
        h.modem.setDefaultScenario(s);
        h.dialer.start();
        ASSERT_TRUE(h.runUntil([&] { return !h.disconnects.empty(); }));
        EXPECT_EQ(h.disconnects[0].second, c.message);
    }
}

TEST(ModemDialer, EmptyConnectFieldsMatchNothingNotEvenOk) {
    ModemProfile p = hayesPreset();
    p.dialSuffix = ";^M"; // the modem answers OK (0) and stays in command mode
    Harness h(p);
    h.dialer.start();
    ASSERT_TRUE(h.runUntil([&] { return !h.disconnects.empty(); }));
    EXPECT_EQ(h.connectedAt, -1);
    EXPECT_EQ(h.disconnects[0].second, modem_msg::BadConnectCode);
}

TEST(ModemDialer, SilenceEndsAfterTheDialWait) {
    Harness h;
    Scenario s;
    s.outcome = Scenario::Outcome::Silence;
    h.modem.setDefaultScenario(s);
    h.dialer.start();
    // The dial goes out at tick 60. It then has 720 ticks to be answered, and the 720th tick
    // without an answer ends it.
    h.run(60);
    h.run(719);
    EXPECT_TRUE(h.disconnects.empty());
    h.run(1);
    ASSERT_EQ(h.disconnects.size(), 1u);
    EXPECT_EQ(h.disconnects[0].second, modem_msg::NotResponding);
}

TEST(ModemDialer, GlobalPrefixForNumbersStartingWithL) {
    // A leading L or l is replaced by the global prefix. With an empty prefix the number stays as
    // written, and numbers without an L are left alone.
    EXPECT_EQ(ApplyGlobalPrefix("L5551234", "9,"), "9,5551234");
    EXPECT_EQ(ApplyGlobalPrefix("l5551234", "9,"), "9,5551234");
    EXPECT_EQ(ApplyGlobalPrefix("L5551234", ""), "L5551234");
    EXPECT_EQ(ApplyGlobalPrefix("5551234", "9,"), "5551234");
    Harness h(hayesPreset(), {"L5551234", "9,", false, false});
    h.dialer.start();
    h.run(61);
    EXPECT_EQ(h.sent[60], "ATDT9,5551234\r");
    // The modem records only the digits of the number it dialled, so the comma is dropped.
    EXPECT_EQ(h.modem.lastNumber(), "95551234");
}

// Fixture: on line at 2400 after a normal dial.
class OnLine : public ::testing::Test {
protected:
    void SetUp() override {
        h.dialer.start();
        ASSERT_TRUE(h.runUntil([&] { return h.connectedAt >= 0; }));
        ASSERT_TRUE(h.modem.dcd());
    }
    Harness h;
};

TEST_F(OnLine, HangUpInTwoStepsWithGuardTimes) {
    h.run(5);
    // stop sends +++ after a 27-tick guard time, then ATH0 27 ticks later. It finishes on the OK
    // that arrives one tick after ATH0.
    h.dialer.stop();
    int t0 = h.tick;
    ASSERT_TRUE(h.runUntil([&] { return !h.disconnects.empty(); }));
    std::map<int, std::string> after;
    for (auto& [t, text] : h.sent)
        if (t > t0) after[t - t0] = text;
    EXPECT_EQ(after, (std::map<int, std::string>{{27, "+++"}, {54, "ATH0\r"}}));
    EXPECT_EQ(h.disconnects[0], std::make_pair(t0 + 55, 0)) << "ends on the fresh OK";
    EXPECT_FALSE(h.modem.dcd());
    EXPECT_EQ(h.owner, nullptr);
}

TEST(ModemDialer, StaleOkCannotEndTheHangUp) {
    ModemProfile p = hayesPreset();
    // Q1 silences the modem, so nothing answers ATH0.
    p.disconnect = "+++ATQ1H0^M"; // the hang-up command answers nothing
    Harness h(p);
    h.dialer.start();
    ASSERT_TRUE(h.runUntil([&] { return h.connectedAt >= 0; }));
    h.dialer.stop();
    int t0 = h.tick;
    h.run(53);
    const std::uint8_t staleOk[] = {'0', '\r'};
    // Given at tick t0+53, before ATH0 goes out at t0+54, this OK must not count. Only the 9-tick
    // wait after ATH0 may end the hang-up.
    h.dialer.take(staleOk); // an OK from before the hang-up command
    ASSERT_TRUE(h.runUntil([&] { return !h.disconnects.empty(); }));
    EXPECT_EQ(h.disconnects[0].first, t0 + 54 + 9) << "only the 9-tick wait ends it";
    EXPECT_FALSE(h.modem.dcd());
}

TEST_F(OnLine, ShortCarrierLossChangesNothing) {
    h.carrier = false;
    // A 36-tick carrier loss is within what the dialer allows, so it stays online.
    h.run(36);
    h.carrier = std::nullopt;
    h.run(2);
    EXPECT_EQ(h.dialer.state(), ModemDialer::Online);
    EXPECT_TRUE(h.messages.empty());
    EXPECT_TRUE(h.disconnects.empty());
}

TEST_F(OnLine, LongCarrierLossHangsUpWith4005) {
    h.modem.remoteHangUp();
    // After 37 ticks without carrier the dialer is checking. On the 38th it reports NoCarrier and
    // starts hanging up.
    h.run(37);
    EXPECT_EQ(h.dialer.state(), ModemDialer::CarrierCheck);
    h.run(1);
    EXPECT_EQ(h.messages, std::vector<int>{modem_msg::NoCarrier});
    EXPECT_EQ(h.carrierLosses, 1);
    EXPECT_EQ(h.dialer.state(), ModemDialer::HangUp1);
    ASSERT_TRUE(h.runUntil([&] { return !h.disconnects.empty(); }));
    EXPECT_EQ(h.disconnects[0].second, 0);
}

TEST(ModemDialer, AnswerModeConnectsOnRingAndLosesCarrierQuietly) {
    Harness h(hayesPreset(), {"", "", true, false});
    h.dialer.start();
    h.run(70);
    EXPECT_EQ(h.countStatus(modem_msg::AwaitingCall), 1);
    EXPECT_EQ(h.dialer.state(), ModemDialer::AwaitConnect);
    h.run(2000);
    EXPECT_TRUE(h.disconnects.empty()) << "answer mode waits without a time-out";
    // The modem answers the ring, and the call must connect within 50 ticks.
    h.modem.ring();
    ASSERT_TRUE(h.runUntil([&] { return h.connectedAt >= 0; }, 50));
    h.modem.remoteHangUp();
    ASSERT_TRUE(h.runUntil([&] { return !h.disconnects.empty(); }));
    EXPECT_TRUE(h.messages.empty()) << "no 4005 in answer mode";
}

} // namespace

namespace {

TEST(ModemProfile, DefaultRecordDialsThroughTheSoftwareModem) {
    telvora::session::SessionRecord r;
    const char number[] = "L5551234";
    // Copies the terminating null as well, so the fixed-size field holds a C string.
    std::copy(std::begin(number), std::end(number), r.dialNumber.begin());
    ModemProfile p = ModemProfileFromRecord(r);
    EXPECT_EQ(p.resultCodes[0], 0) << "OK is 0";
    EXPECT_FALSE(p.resultCodes[5]) << "a 0 in a connect field is an empty field";
    EXPECT_EQ(p.resultCodes[7], 10);
    // Builds the dial request from the record with global prefix 9,.
    Harness h(p, DialRequestFromRecord(r, "9,", false));
    h.dialer.start();
    ASSERT_TRUE(h.runUntil([&] { return h.connectedAt >= 0 || !h.disconnects.empty(); }));
    EXPECT_EQ(h.connectSpeed, 2400);
    EXPECT_EQ(h.modem.lastNumber(), "95551234");
}

} // namespace

namespace {

// The road the running program uses: the modem as a port, the one receive service with
// the terminal as its default owner, the dialer reading answers through its claim.
class OnTheReceiveRoad : public DialerHost, public LineOwner {
public:
    // The port's clock reads now, which each step advances by 55 ms. The receive service delivers
    // to the dialer while it holds a claim, and otherwise to this object as the default owner.
    OnTheReceiveRoad()
        : port("modem:", {}, [this] { return now; }),
          dialer(*this, hayesPreset(), {"5551234", "", false, false}) {
        service.setDefaultOwner(this);
    }
    std::size_t take(std::span<const std::uint8_t> b) override {
        terminal.append(b.begin(), b.end());
        return b.size();
    }
    void sendToLine(std::span<const std::uint8_t> b) override { port.write(b); }
    void status(int, const std::string&) override {}
    void message(int) override {}
    void setLineSpeed(int) override {}
    bool claimLine(LineOwner* o) override { return service.claim(o); }
    void releaseLine(LineOwner* o, std::span<const std::uint8_t> left) override {
        service.release(o, left);
    }
    void connected(int) override { up = true; }
    // Adds 1 so that a quiet disconnect with id 0 still marks the call as ended.
    void disconnect(int id) override { ended = id + 1; }
    // Unlike Harness, answers reach the dialer only through service.service, which runs after the
    // dialer's tick.
    void step() {
        now += 55;
        dialer.tick(port.modemLines().dcd);
        service.service(port);
    }

    std::int64_t now = 0;
    modem::ModemPort port;
    ModemDialer dialer;
    ReceiveService service;
    std::string terminal;
    bool up = false;
    int ended = 0;
};

TEST(ModemDialer, DialsAndHangsUpThroughTheReceiveService) {
    OnTheReceiveRoad r;
    r.port.modem().onCallUp = [&](const std::string&) {
        const std::string banner = "BBS ready\r\n";
        r.port.modem().fromRemote(
            {reinterpret_cast<const std::uint8_t*>(banner.data()), banner.size()});
    };
    r.dialer.start();
    for (int i = 0; i < 200 && !r.up; ++i)
        r.step();
    ASSERT_TRUE(r.up);
    // After CONNECT the dialer has released its claim.
    EXPECT_FALSE(r.service.claimed());
    EXPECT_EQ(r.terminal, "BBS ready\r\n") << "no modem chatter, the whole banner";
    r.dialer.stop();
    for (int i = 0; i < 200 && !r.ended; ++i)
        r.step();
    EXPECT_EQ(r.ended, 1) << "a quiet disconnect";
    EXPECT_FALSE(r.port.modemLines().dcd);
    EXPECT_FALSE(r.service.claimed());
}

} // namespace
