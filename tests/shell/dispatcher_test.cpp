/*
 * Drives TickDispatcher one tick() at a time over an ActivityState and a FakeHost. Fixture starts
 * in Terminal on a modem and wires carrierPresent to a flag the test flips between ticks. Its
 * carrierLost hook counts calls and moves to HangUp1, and its Terminal step counts how often it
 * runs. Tests then read the state, hook counts and freeTicks after each run.
 */
#include "shell/dispatcher.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

using namespace telvora::shell;

namespace {

struct Fixture {
    ActivityState a;
    telvora::test::FakeHost host;
    TickDispatcher d{a, host};
    bool carrier = true;
    int lostCalls = 0;
    int terminalSteps = 0;
    Fixture() {
        a.state = state::Terminal;
        a.connection = ConnectionKind::Modem;
        d.hooks().carrierPresent = [this] { return carrier; };
        d.hooks().carrierLost = [this] {
            ++lostCalls;
            a.state = state::HangUp1;
            a.arm(27);
        };
        d.setStep(state::Terminal, [this] { ++terminalSteps; });
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            d.tick();
    }
};

} // namespace

// Twenty ticks without carrier move the state to CarrierCheck; carrier returning puts it back in
// Terminal without calling carrierLost.
TEST(Dispatcher, ShortCarrierLossLeavesTheStateAlone) {
    Fixture f;
    f.ticks(5);
    f.carrier = false;
    f.ticks(20); // about a second
    EXPECT_EQ(f.a.state, state::CarrierCheck);
    f.carrier = true;
    f.ticks(20);
    EXPECT_EQ(f.a.state, state::Terminal);
    EXPECT_EQ(f.lostCalls, 0);
}

TEST(Dispatcher, CarrierLossBeyondTheGraceHangsUpOnce) {
    Fixture f;
    f.carrier = false;
    // The grace runs out between tick 36 and tick 38 of lost carrier, and carrierLost is called
    // once.
    f.ticks(36);
    EXPECT_EQ(f.a.state, state::CarrierCheck);
    f.ticks(2);
    EXPECT_EQ(f.lostCalls, 1);
    EXPECT_EQ(f.a.state, state::HangUp1);
    f.ticks(50); // the hang-up states are not watched
    EXPECT_EQ(f.lostCalls, 1);
}

TEST(Dispatcher, LocalConnectionsAreNotWatched) {
    Fixture f;
    // With a local connection the carrier is never checked, so the Terminal step runs on every one
    // of the 100 ticks.
    f.a.connection = ConnectionKind::Local;
    f.carrier = false;
    f.ticks(100);
    EXPECT_EQ(f.a.state, state::Terminal);
    EXPECT_EQ(f.terminalSteps, 100);
}

TEST(Dispatcher, BreakEndsOnTheFreeTickCountWhateverTheStateClockDoes) {
    Fixture f;
    int ended = 0;
    f.d.hooks().endBreak = [&] { ++ended; };
    // The break end is counted on freeTicks, so the step re-arming its own time-out each tick does
    // not delay it; when it ends, breakEndsAt is reset to 0.
    f.a.breakEndsAt = f.a.freeTicks + 4;
    f.d.setStep(state::Terminal, [&] { f.a.arm(100); }); // a step re-arms its time-out
    f.ticks(3);
    EXPECT_EQ(ended, 0);
    f.ticks(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(f.a.breakEndsAt, 0u);
}

TEST(Dispatcher, AttentionFlashesUntilActiveThenResumesAWaitingMacro) {
    struct InactiveHost : telvora::test::FakeHost {
        bool active = false;
        int flashes = 0;
        bool isActive() const override { return active; }
        void flashCaption() override { ++flashes; }
    } host;
    ActivityState a;
    TickDispatcher d(a, host);
    int resumed = 0;
    d.hooks().resumeMacroAfterAttention = [&] { ++resumed; };
    a.attention = Attention::MacroWaits;
    for (int i = 0; i < 19; ++i)
        d.tick();
    EXPECT_EQ(host.flashes, 3); // ticks 1, 10, 19
    // Once the host reports active, attention is cleared and the waiting macro is resumed exactly
    // once.
    host.active = true;
    d.tick();
    EXPECT_EQ(a.attention, Attention::None);
    EXPECT_EQ(resumed, 1);
}

TEST(Dispatcher, ATickDuringATickIsSkipped) {
    Fixture f;
    int depth = 0, maxDepth = 0;
    // The nested tick is ignored entirely: depth never exceeds 1, and freeTicks counts only the 3
    // outer ticks, not 6.
    f.d.setStep(state::Terminal, [&] {
        maxDepth = std::max(maxDepth, ++depth);
        f.d.tick(); // as a message box's local loop would
        --depth;
    });
    f.ticks(3);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(f.a.freeTicks, 3u);
}

TEST(Dispatcher, ClockTextWrapsHoursAtADay) {
    // Takes seconds; hours wrap modulo 24, so 25 h 59 s reads 01:00:59.
    EXPECT_EQ(TickDispatcher::clockText(0), "00:00:00");
    EXPECT_EQ(TickDispatcher::clockText(3661), "01:01:01");
    EXPECT_EQ(TickDispatcher::clockText(25 * 3600 + 59), "01:00:59");
}
