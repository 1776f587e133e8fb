// Prompts: waits armed by PEND, fed by a fake tick and injected received text.
#include "macro/prompt.h"
#include "macro/receive_wait.h"
#include "macro_runner.h"

#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::macro;

namespace {

Prompt armed(std::initializer_list<Prompt::Entry> entries) {
    Prompt p;
    p.begin();
    for (const auto& e : entries)
        EXPECT_TRUE(p.add(e));
    p.arm();
    return p;
}

void receive(Prompt& p, std::string_view text) {
    for (char c : text)
        p.received(std::uint8_t(c), true);
}

TEST(Prompt, WaitFiresOnTheRightTick) {
    Prompt p = armed({{int(PromptKind::Wait), 1, 50, {}}}); // 5 seconds = 90 ticks
    for (int t = 1; t < 90; ++t)
        ASSERT_FALSE(p.tick()) << t;
    EXPECT_TRUE(p.tick());
    EXPECT_EQ(p.takeResult(), 1);
    EXPECT_EQ(p.takeResult(), 0);
    EXPECT_FALSE(p.active());
    EXPECT_EQ(tenthsToTicks(1), 2u); // 1.8 rounded
    EXPECT_EQ(tenthsToTicks(0), 0u);
}

TEST(Prompt, QuietFiresAfterSilence) {
    Prompt p = armed({{int(PromptKind::Quiet), 2, 20, {}}}); // 2 seconds = 36 ticks
    for (int t = 1; t <= 30; ++t)
        ASSERT_FALSE(p.tick());
    receive(p, "x"); // at tick 30: quiet until tick 66
    for (int t = 31; t < 66; ++t)
        ASSERT_FALSE(p.tick()) << t;
    EXPECT_TRUE(p.tick());
    EXPECT_EQ(p.takeResult(), 2);
}

TEST(Prompt, FirstWaitToFireWins) {
    // PWAIT at 90 ticks, PQUIET at 36 ticks of silence: the line goes quiet first
    Prompt p = armed({{int(PromptKind::Wait), 1, 50, {}}, {int(PromptKind::Quiet), 2, 20, {}}});
    int fired = 0;
    for (int t = 1; t <= 200; ++t)
        if (p.tick()) fired = t;
    EXPECT_EQ(fired, 36);
    EXPECT_EQ(p.takeResult(), 2);
    // with characters arriving every 20 ticks the wait comes first
    Prompt q = armed({{int(PromptKind::Wait), 1, 50, {}}, {int(PromptKind::Quiet), 2, 20, {}}});
    fired = 0;
    for (int t = 1; t <= 200 && !fired; ++t) {
        if (t % 20 == 0) receive(q, "a");
        if (q.tick()) fired = t;
    }
    EXPECT_EQ(fired, 90);
    EXPECT_EQ(q.takeResult(), 1);
    // a count and a string completed by the same character: the count is checked first
    Prompt r =
        armed({{int(PromptKind::String) + 3, 7, 0, "ok"}, {int(PromptKind::Count), 8, 2, {}}});
    receive(r, "ok");
    EXPECT_EQ(r.takeResult(), 8);
}

TEST(Prompt, CountKeyAndCarrier) {
    Prompt p = armed({{int(PromptKind::Count), 3, 4, {}}});
    receive(p, "abc");
    EXPECT_TRUE(p.active());
    receive(p, "d");
    EXPECT_EQ(p.takeResult(), 3);
    Prompt k = armed({{int(PromptKind::Key), 4, 'y', {}}, {int(PromptKind::Key), 5, 'n', {}}});
    EXPECT_FALSE(k.keyTyped('x'));
    EXPECT_TRUE(k.keyTyped('n'));
    EXPECT_EQ(k.takeResult(), 5);
    Prompt c = armed({{int(PromptKind::Carrier), 0x106, 0, {}}});
    EXPECT_TRUE(c.waitsForCarrier());
    EXPECT_TRUE(c.carrierLost());
    EXPECT_EQ(c.takeResult(), 6); // the low byte of the id
}

struct MatchRow {
    const char* pattern;
    const char* text;
    int mode;
    bool match;
};

class PromptStringMatch : public testing::TestWithParam<MatchRow> {};

TEST_P(PromptStringMatch, Row) {
    const MatchRow& r = GetParam();
    EXPECT_EQ(matchPromptString(expandControlNotation(r.pattern), r.text, r.mode), r.match)
        << r.pattern << " / " << r.text << " / mode " << r.mode;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PromptStringMatch,
    testing::Values(
        MatchRow{"login:", "please login:", 3, true}, MatchRow{"login:", "please LOGIN:", 3, false},
        MatchRow{"login:", "please LOGIN:", 2, true},
        MatchRow{"login:", "please log in :", 1, true},
        MatchRow{"login:", "please log in :", 3, false}, MatchRow{"login:", "LOG IN:\r\n", 0, true},
        MatchRow{"login:", "LOG IN:\r\n", 1, false}, MatchRow{"login:", "login:x", 3, false},
        MatchRow{"login:", "gin:", 3, false}, // the text ran out first
        MatchRow{"~#~#", "ab12", 3, true}, MatchRow{"~#~#", "ab1x", 3, false},
        MatchRow{"~A~a~X", "Qz9", 3, true}, MatchRow{"~A~a", "qz", 3, false},
        MatchRow{"~?~_", "k ", 3, true},
        MatchRow{"~?~_", "k ", 1, false}, // blanks are skipped before comparing
        MatchRow{"a~~", "a~", 3, true},
        MatchRow{"~z", "z", 3, false}, // an unknown class never matches
        MatchRow{"ok^M", "ok\r", 3, true}, MatchRow{"ok^M", "ok", 3, false},
        MatchRow{"^^x", "^x", 3, true}));

TEST(Prompt, ControlNotation) {
    EXPECT_EQ(expandControlNotation("a^Mb^jc"), "a\rb\nc");
    EXPECT_EQ(expandControlNotation("^^^["), "^\x1b");
    EXPECT_EQ(expandControlNotation("ab^@cd"), "ab");
    EXPECT_EQ(expandControlNotation("ab^$500"), "");
    EXPECT_EQ(expandControlNotation("ab^"), "ab");
}

TEST(Prompt, TextKeepsTheNewest254CharactersAndSkipsUnmatchable) {
    Prompt p = armed({{int(PromptKind::String) + 3, 1, 0, "END"}});
    receive(p, std::string(1000, 'x'));
    p.received('E', true);
    p.received('N', true);
    p.received('\x1b', false); // part of an escape sequence: not stored
    EXPECT_TRUE(p.received('D', true));
}

TEST(Prompt, AtMostSixteenEntries) {
    Prompt p;
    p.begin();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(p.add({int(PromptKind::Key), 1, 'a', {}}));
    EXPECT_FALSE(p.add({int(PromptKind::Key), 1, 'a', {}}));
}

// --- through macros, from memory and from a file ---

class PromptMacro : public testing::TestWithParam<test::Via> {
protected:
    test::MacroRunner m{GetParam()};

    // Runs the macro a slice per tick, feeding `text` before tick `at`; returns the tick
    // whose slice first showed something, or -1 after 400 ticks.
    static int runWithTicks(test::MacroRunner& m, int at = -1, std::string_view text = {}) {
        for (int t = 1; t <= 400; ++t) {
            if (t == at)
                for (char c : text)
                    m.interp().onReceivedByte(std::uint8_t(c));
            m.interp().onTick();
            m.interp().runSlice([] { return true; });
            if (!m.out.empty()) return t;
        }
        return -1;
    }
};

INSTANTIATE_TEST_SUITE_P(Ways, PromptMacro,
                         testing::Values(test::Via::Memory, test::Via::File,
                                         test::Via::MemoryDebug),
                         test::viaName);

constexpr const char* kWaitLoop = "DO r = PROMPT? UNTIL(r) SHOW(r) END";

TEST_P(PromptMacro, WaitAndStringFromTheReceivePath) {
    ASSERT_TRUE(m.start(std::string("PROMPT PWAIT(1, 50) PSTR(3, 2, \"OK^M\") PEND ") + kWaitLoop));
    EXPECT_EQ(runWithTicks(m), 1 + 90); // armed in the slice of tick 1
    EXPECT_EQ(m.out, std::vector<std::string>{"1"});
    test::MacroRunner other(GetParam());
    ASSERT_TRUE(
        other.start(std::string("PROMPT PWAIT(1, 50) PSTR(3, 2, \"OK^M\") PEND ") + kWaitLoop));
    EXPECT_EQ(runWithTicks(other, 40, "OK\r"), 40);
    EXPECT_EQ(other.out, std::vector<std::string>{"2"});
}

TEST_P(PromptMacro, ReceivePathObserverFeedsThePrompt) {
    ASSERT_TRUE(m.start(std::string("PROMPT PSTR(3, 6, \"a[b\") PEND ") + kWaitLoop));
    m.interp().runSlice([] { return true; });
    ReceiveWait wait(m.interp(), [](std::uint8_t b) { return b != 0x1B; });
    const std::uint8_t bytes[] = {'a', 0x1B, '[', 'b'};
    wait.observe(bytes);
    m.run();
    EXPECT_EQ(m.out, std::vector<std::string>{"6"});
}

TEST_P(PromptMacro, PatternIsCopiedWhenTheEntryIsMade) {
    ASSERT_TRUE(
        m.start(std::string("a$ = \"abc\" PROMPT PSTR(3, 4, a$) a$ = \"zzz\" PEND ") + kWaitLoop));
    EXPECT_EQ(runWithTicks(m, 5, "xxabc"), 5);
    EXPECT_EQ(m.out, std::vector<std::string>{"4"});
}

TEST_P(PromptMacro, KeyAndCarrierEventsAndTheSeventeenthEntry) {
    ASSERT_TRUE(m.start(std::string("PROMPT PKEY(3, 121) PDCD(9) PEND ") + kWaitLoop));
    m.interp().runSlice([] { return true; });
    EXPECT_TRUE(m.interp().waitsForCarrier());
    EXPECT_FALSE(m.interp().onKeyTyped('n'));
    m.interp().onCarrierLost();
    m.run();
    EXPECT_EQ(m.out, std::vector<std::string>{"9"});
    test::MacroRunner full(GetParam());
    std::string src = "PROMPT";
    for (int i = 0; i < 17; ++i)
        src += " PKEY(1, 65)";
    EXPECT_EQ(full.result(src + " PEND END"), "");
    EXPECT_EQ(full.messages(), std::vector<int>{4050});
}

// A slice that nothing cuts short but the macro itself: the shouldYield of the program's
// tick asks again after every batch, this one only after a million instructions.
std::uint64_t instructionsInOneSlice(test::MacroRunner& m) {
    const std::uint64_t before = m.interp().instructionsExecuted();
    int asks = 0;
    m.interp().runSlice([&asks] { return ++asks > 1000; });
    return m.interp().instructionsExecuted() - before;
}

// Waiting by polling ends the slice as soon as the loop comes round with nothing changed;
// a loop that counts while it polls, or that acts, keeps its slice.
TEST_P(PromptMacro, AWaitingLoopGivesUpItsSliceAndACountingLoopKeepsIt) {
    struct Case {
        const char* name;
        std::string loop;
        bool idle;
    } cases[] = {
        {"prompt wait", kWaitLoop, true},
        {"two questions", "DO a = ONLINE? r = PROMPT? UNTIL(r) SHOW(r) END", true},
        {"question in a condition", "DO UNTIL(PROMPT?) END", true},
        {"counting while it polls",
         "i = 0 DO i = i + 1 UNTIL((PROMPT?) || (i == 20000)) SHOW(i) END", false},
        {"string that grows",
         "a$ = \"\" DO a$ = a$ + \"x\" UNTIL((PROMPT?) || (LEN(a$) > 200)) "
         "SHOW(LEN(a$)) END",
         false},
    };
    for (const Case& c : cases) {
        test::MacroRunner r(GetParam());
        ASSERT_TRUE(r.start("PROMPT PWAIT(1, 50) PEND " + c.loop)) << c.name;
        const std::uint64_t n = instructionsInOneSlice(r);
        if (c.idle) {
            EXPECT_LT(n, 200u) << c.name;
            EXPECT_TRUE(r.interp().executing()) << c.name; // still waiting, not stopped
            EXPECT_LT(instructionsInOneSlice(r), 200u) << c.name << ": the next slice too";
        } else {
            EXPECT_FALSE(r.interp().running()) << c.name << " ran " << n;
        }
    }
}

} // namespace
