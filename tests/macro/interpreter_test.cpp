// Behaviour of compiled macros. Every test runs four times: compiled in memory and
// through a written and re-read .tmc file, each without and with debug words.
#include "macro_runner.h"

#include <climits>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::macro;
using test::MacroRunner;
using test::Via;

namespace {

// Each test gets a runner built for the parameter's way of loading the macro.
class Macro : public testing::TestWithParam<Via> {
protected:
    MacroRunner m{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Ways, Macro,
                         testing::Values(Via::Memory, Via::File, Via::MemoryDebug, Via::FileDebug),
                         test::viaName);

struct Case {
    const char* source;
    const char* output;
};

TEST_P(Macro, IntegerArithmeticWrapsAndNeverTraps) {
    // SHOW( outputs are joined with single spaces. Division truncates toward zero (-7 / 2 is -3,
    // -7 % 2 is -1), and division or remainder by zero gives 0. Results wrap in 32 bits: 65536 *
    // 65536 is 2^32, which wraps to 0, so adding 3 shows 3, and the literal 2147483648 reads as
    // -2147483648.
    const Case cases[] = {
        {"SHOW(1 + 2 * 3) END", "7"},
        {"SHOW((1 + 2) * 3) END", "9"},
        {"SHOW(10 - 4 - 3) END", "3"},
        {"SHOW(-7 / 2) SHOW(-7 % 2) END", "-3 -1"},
        {"SHOW(7 / 0) SHOW(7 % 0) END", "0 0"},
        {"m = -2147483647 - 1 SHOW(m / -1) SHOW(m % -1) END", "-2147483648 0"},
        {"SHOW(2147483647 + 1) END", "-2147483648"},
        {"SHOW(65536 * 65536 + 3) END", "3"},
        {"SHOW(12 & 10) SHOW(12 | 3) SHOW(12 ^ 10) END", "8 15 6"},
        {"SHOW(-(3)) SHOW(- 4 * 2) END", "-3 -8"},
        {"a = 3 SHOW((a == 3)) SHOW((a != 3)) SHOW((a < 4)) SHOW((a >= 4)) END", "1 0 1 0"},
        {"a = 3 SHOW(((a > 1) && (a < 5))) SHOW(((a > 5) || (a < 1))) END", "1 0"},
        {"SHOW(TRUE) SHOW(FALSE) END", "1 0"},
        {"SHOW(2147483648) END", "-2147483648"},
    };
    for (const Case& c : cases) {
        // A fresh runner for each case keeps the variables of one case from reaching the next.
        MacroRunner r(GetParam());
        EXPECT_EQ(r.result(c.source), c.output) << c.source;
    }
}

TEST_P(Macro, StringsConcatenateUpTo255Characters) {
    // b$ is a$ + "c" + a$, so "ab" + "c" + "ab" gives "abcab", while a$ keeps "ab".
    EXPECT_EQ(m.result("a$ = \"ab\" b$ = a$ + \"c\" + a$ PRINT(b$) PRINT(a$) END"), "abcab ab");
    // each part is appended only while the total stays below 256 characters
    std::string big(200, 'x');
    MacroRunner r(GetParam());
    // 200 x's plus 60 y's would make 260 characters, so the y's are skipped; the later "zz" brings
    // the total only to 202 and is appended.
    std::string out = r.result("a$ = \"" + big + "\" b$ = a$ + \"" + std::string(60, 'y') +
                               "\" + \"zz\" PRINT(b$) END");
    EXPECT_EQ(out, big + "zz");
}

TEST_P(Macro, ControlFlow) {
    // In the nested IF row the outer IF's body is the inner IF statement alone, so SHOW(2) runs
    // whatever a and b hold; HALT ends the macro before SHOW(1).
    const Case cases[] = {
        {"x = 1 IF(x) SHOW(1) ELSE SHOW(2) SHOW(3) END", "1 3"},
        {"x = 0 IF(x) SHOW(1) ELSE SHOW(2) SHOW(3) END", "2 3"},
        {"a = 1 b = 0 IF(a) IF(b) SHOW(1) SHOW(2) END", "2"},
        {"x = 0 IF(x) { SHOW(1) } ELSE IF(x == 0) { SHOW(2) } END", "2"},
        {"x = 0 DO x = x + 1 SHOW(x) UNTIL(x == 3) END", "1 2 3"},
        {"x = 0 WHILE(x < 3) x = x + 1 WEND SHOW(x) END", "3"},
        {"x = 5 WHILE(x < 3) x = x + 1 WEND SHOW(x) END", "5"},
        {"GOTO b\r\na:\r\nSHOW(1) GOTO c\r\nb:\r\nSHOW(2) GOTO a\r\nc:\r\nEND", "2 1"},
        {"GOSUB s SHOW(2) GOTO e\r\ns:\r\nSHOW(1) RETURN\r\ne:\r\nEND", "1 2"},
        {"x = 0 HALT SHOW(1) END", ""},
    };
    for (const Case& c : cases) {
        MacroRunner r(GetParam());
        EXPECT_EQ(r.result(c.source), c.output) << c.source;
        // Whether a case stops at HALT or at END, the macro stops and the end actions run exactly
        // once.
        EXPECT_FALSE(r.interp().running());
        EXPECT_EQ(r.ended, 1);
    }
}

// n is read before any assignment and starts at 0, so three passes of the loop show 3.
TEST_P(Macro, JumpToTheFirstInstruction) {
    // DO at the very start loops back to word 0, which has no debug word before it
    EXPECT_EQ(m.result("DO\r\nn = n + 1\r\nUNTIL(n == 3)\r\nSHOW(n) END"), "3");
    MacroRunner r(GetParam());
    // The label top is at word 0 here too: c starts at 0, the first pass sets and shows 1, and the
    // second pass jumps to done.
    EXPECT_EQ(r.result("top:\r\nc = c + 0\r\n"
                       "IF(c) GOTO done\r\nc = 1 SHOW(c) GOTO top\r\ndone:\r\nSHOW(9)\r\nEND"),
              "1 9");
    MacroRunner r2(GetParam());
    // The backward jump to a label in the middle of the code shows c at 0 and at 1, and then c < 2
    // fails.
    EXPECT_EQ(r2.result("c = 0\r\nGOTO go\r\ntop:\r\nSHOW(c) c = c + 1\r\n"
                        "go:\r\nIF((c < 2)) GOTO top\r\nEND"),
              "0 1");
}

TEST_P(Macro, SubroutineStackIsBounded) {
    MacroRunner r(GetParam());
    // The first GOSUB and the 20 recursive ones make 21 nested calls, one more than the stack
    // takes, so the macro stops with 4058.
    r.result("GOTO go\r\ns:\r\nn = n + 1 IF((n < 21)) GOSUB s\r\nSHOW(n) RETURN\r\ngo:\r\n"
             "n = 0 GOSUB s END");
    EXPECT_EQ(r.messages(), std::vector<int>{4058});
    EXPECT_FALSE(r.interp().running());
    MacroRunner top(GetParam());
    // A RETURN with no GOSUB pending is the same 4058 fault, and nothing after it runs.
    EXPECT_EQ(top.result("SHOW(1) RETURN SHOW(2) END"), "1");
    EXPECT_EQ(top.messages(), std::vector<int>{4058});
    MacroRunner ok(GetParam());
    // With n < 20 the calls nest exactly 20 deep and unwind cleanly; RSTACK then empties the
    // stack, so the final RETURN faults.
    EXPECT_EQ(ok.result("GOTO go\r\ns:\r\nn = n + 1 IF((n < 20)) GOSUB s\r\nRETURN\r\ngo:\r\n"
                        "GOSUB s SHOW(n) RSTACK RETURN END"),
              "20");
    EXPECT_EQ(ok.messages(), std::vector<int>{4058}); // RETURN after RSTACK
}

TEST_P(Macro, BuiltinWithoutHandlerStopsWith4050) {
    // Once the ABS handler is removed, the ABS instruction stops the macro after SHOW(1) has run.
    m.interp().builtins().set(Op::Abs, nullptr);
    EXPECT_EQ(m.result("SHOW(1) x = ABS(-2) SHOW(x) END"), "1");
    EXPECT_EQ(m.messages(), std::vector<int>{4050});
    EXPECT_EQ(m.ended, 1);
}

TEST_P(Macro, RegisteredBuiltinsGetOperandsAndSetResults) {
    // intArg and stringArg read the instruction's operands, and setResult stores the value the
    // compiled code reads back: here 2 + 3 summed into x, and "AB" concatenated with "c".
    m.interp().builtins().set(Op::Abs, [](BuiltinCall& c) {
        c.setResult(c.intArg(0) < 0 ? -c.intArg(0) : c.intArg(0));
        return StepResult::Next;
    });
    m.interp().builtins().set(Op::UpperCase, [](BuiltinCall& c) {
        std::string s(c.stringArg(0));
        for (char& ch : s)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        c.setResult(s);
        return StepResult::Next;
    });
    EXPECT_EQ(m.result("x = ABS(-2) + ABS(3) PRINT(UPPERCASE(\"ab\") + \"c\") SHOW(x) END"),
              "ABc 5");
}

TEST_P(Macro, SliceYieldsOnTimeInAnEndlessLoop) {
    // UNTIL(0) never leaves the loop, so only the slice's time check can hand control back.
    ASSERT_TRUE(m.start("x = 0 DO x = x + 1 UNTIL(0) END"));
    int asked = 0;
    // runSlice keeps asking the check and returns when it answers true, here on the third call,
    // with the macro still running.
    m.interp().runSlice([&] { return ++asked == 3; });
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(m.interp().running());
    EXPECT_TRUE(m.interp().executing());
    // stop ends the macro from outside a slice, and the end actions still run once.
    m.interp().stop();
    EXPECT_FALSE(m.interp().running());
    EXPECT_EQ(m.ended, 1);
}

TEST_P(Macro, SuspendedInstructionWaitsForResume) {
    int calls = 0;
    // Suspend leaves the macro running but idle: further runs do nothing until resume is called.
    m.interp().builtins().set(Op::Send, [&](BuiltinCall&) {
        ++calls;
        return StepResult::Suspend;
    });
    ASSERT_TRUE(m.start("SEND(\"x\") SHOW(1) END"));
    m.run();
    EXPECT_TRUE(m.interp().running());
    EXPECT_TRUE(m.out.empty());
    // After resume the suspended SEND counts as done: it is not called again, and execution goes
    // on with SHOW(1).
    m.interp().resume();
    m.run();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.out, std::vector<std::string>{"1"});
    EXPECT_FALSE(m.interp().running());
}

TEST_P(Macro, RetriedInstructionRunsAgainFromItsStart) {
    bool front = false;
    int shown = 0;
    m.interp().builtins().set(Op::Alert, [&](BuiltinCall& c) {
        // Retry leaves the instruction pending; after resume it starts again from its beginning
        // with the same arguments.
        if (!front) return StepResult::Retry; // as when the program is not in front
        EXPECT_EQ(c.stringArg(0), "hi");
        ++shown;
        return StepResult::Next;
    });
    ASSERT_TRUE(m.start("SHOW(1) ALERT(\"hi\") SHOW(2) END"));
    m.run();
    EXPECT_EQ(m.out, std::vector<std::string>{"1"});
    front = true;
    m.interp().resume();
    m.run();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m.out, (std::vector<std::string>{"1", "2"}));
}

TEST_P(Macro, HaltRequestedInsideAnInstructionStopsAfterIt) {
    m.interp().builtins().set(Op::Alert, [](BuiltinCall& c) {
        c.interpreter().requestHalt(); // the debugger's Halt while a box is up
        return StepResult::Next;
    });
    // The ALERT completes, then the halt takes effect before SHOW(1), and the end actions still
    // run once.
    EXPECT_EQ(m.result("ALERT(\"x\") SHOW(1) END"), "");
    EXPECT_FALSE(m.interp().running());
    EXPECT_EQ(m.ended, 1);
}

TEST_P(Macro, SecondStartWhileRunning) {
    // The endless loop keeps one.tmc running while the second start is tried.
    ASSERT_TRUE(m.start("DO UNTIL(0) END", "one.tmc"));
    CompiledMacro other = compileMacro("END").macro;
    // The same name in another case is refused without a message; a different name is refused with
    // 4049, and one.tmc keeps running.
    EXPECT_FALSE(m.interp().startCompiled(other, "ONE.TMC"));
    EXPECT_TRUE(m.messages().empty());
    EXPECT_FALSE(m.interp().startCompiled(other, "two.tmc"));
    EXPECT_EQ(m.messages(), std::vector<int>{4049});
    EXPECT_EQ(m.interp().currentName(), "one.tmc");
}

// --- things that need the loader ---

class Host : public test::FakeHost {
public:
    // Tells ensureAttention whether the program is in front; tests switch it to send the macro
    // into a wait and out again.
    bool active = true;
    bool isActive() const override { return active; }
    // Counts caption flashes, so a test can see that the wait is being signalled.
    int flashes = 0;
    void flashCaption() override { ++flashes; }
};

TEST(MacroAttention, EnsureAttentionBeepsWaitsAndResumesOnTheTick) {
    Host host;
    Interpreter in(host);
    int shown = 0;
    in.builtins().set(Op::Alert, [&](BuiltinCall& c) {
        if (!c.interpreter().ensureAttention()) return StepResult::Retry;
        ++shown;
        return StepResult::Next;
    });
    // With the program in the background, ensureAttention fails and the handler asks for a retry
    // instead of showing the box.
    host.active = false;
    ASSERT_TRUE(in.startCompiled(compileMacro("ALERT(\"a\") END").macro, "a.tmc"));
    in.runSlice(nullptr);
    EXPECT_TRUE(in.waitingForAttention());
    EXPECT_EQ(host.beeps, 1);
    // 18 ticks of waiting produce two caption flashes and no box.
    for (int i = 0; i < 18; ++i)
        in.onTick();
    EXPECT_EQ(host.flashes, 2);
    EXPECT_EQ(shown, 0);
    host.active = true;
    // The next tick sees the program in front and resumes; the slice then reruns ALERT, which
    // shows, and the macro ends.
    in.onTick();
    in.runSlice(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(in.running());
}

TEST(MacroAttention, TheShellsAttentionRequestWhenTheHostProvidesOne) {
    Host host;
    host.active = false;
    int requests = 0, shown = 0;
    MacroHooks hooks;
    // With this hook the interpreter asks the shell instead of beeping, and stays stopped until
    // the shell calls resume.
    hooks.requestAttention = [&] { ++requests; };
    Interpreter in(host, hooks);
    in.builtins().set(Op::Alert, [&](BuiltinCall& c) {
        if (!c.interpreter().ensureAttention()) return StepResult::Retry;
        ++shown;
        return StepResult::Next;
    });
    ASSERT_TRUE(in.startCompiled(compileMacro("ALERT(\"a\") END").macro, "a.tmc"));
    in.runSlice(nullptr);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(host.beeps, 0); // the shell beeps and flashes
    EXPECT_FALSE(in.executing());
    host.active = true;
    in.resume(); // the shell's dispatcher saw the program come to the front
    in.runSlice(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(in.running());
}

TEST(MacroLoader, ChainAndChainReturn) {
    auto dir = test::testDir("chain");
    auto write = [&](const char* name, const char* src) {
        CompileResult r = compileMacro(src);
        ASSERT_TRUE(r.ok()) << r.error.code;
        ASSERT_EQ(writeTmcFile((dir / name).string(), r.macro), WriteError::None);
    };
    // CHAIN( names SECOND.TMC while the file is second.tmc, so the name is found whatever its
    // case.
    write("first.tmc", "x = 5 SHOW(x) CHAIN(\"SECOND.TMC\") SHOW(x) SHOW(1) END");
    // CHAINRETURN goes back into the first macro, so SHOW(99) never runs.
    write("second.tmc", "y = 7 SHOW(y) CHAINRETURN SHOW(99) END");
    for (Via via : {Via::File}) {
        MacroRunner r(via);
        ASSERT_TRUE(r.interp().start("first.tmc", dir.string()));
        r.run();
        // the first macro continues after its CHAIN( with every variable zero again
        EXPECT_EQ(r.out, (std::vector<std::string>{"5", "7", "0", "1"}));
        EXPECT_TRUE(r.messages().empty());
    }
}

TEST(MacroLoader, ChainToAMissingOrUnsafeNameStops) {
    auto dir = test::testDir("chain_missing");
    // A missing file and names with a directory part all give 1500, and the SHOW(1) after the
    // CHAIN( never runs.
    for (const char* target : {"nothere.tmc", "../up.tmc", "a/b.tmc"}) {
        CompileResult c = compileMacro("CHAIN(\"" + std::string(target) + "\") SHOW(1) END");
        ASSERT_EQ(writeTmcFile((dir / "m.tmc").string(), c.macro), WriteError::None);
        MacroRunner r;
        ASSERT_TRUE(r.interp().start("m.tmc", dir.string()));
        r.run();
        EXPECT_TRUE(r.out.empty()) << target;
        EXPECT_FALSE(r.interp().running()) << target;
        EXPECT_EQ(r.messages(), std::vector<int>{1500}) << target;
    }
}

TEST(MacroLoader, ChainNameIsCutToItsThirteenCharacters) {
    auto dir = test::testDir("chain_long");
    ASSERT_EQ(writeTmcFile((dir / "abcdefghi.tmc").string(), compileMacro("SHOW(2) END").macro),
              WriteError::None);
    // ABCDEFGHI.TMCXYZ is cut to its first 13 characters, the nine letters plus ".TMC", which find
    // abcdefghi.tmc.
    ASSERT_EQ(writeTmcFile((dir / "m.tmc").string(),
                           compileMacro("CHAIN(\"ABCDEFGHI.TMCXYZ\") END").macro),
              WriteError::None);
    MacroRunner r;
    ASSERT_TRUE(r.interp().start("m.tmc", dir.string()));
    r.run();
    EXPECT_EQ(r.out, std::vector<std::string>{"2"});
    EXPECT_EQ(r.interp().currentName(), "abcdefghi.tmc"); // 13 characters, lower case
    MacroRunner longer;
    // A longer tail after the same 13 characters is cut the same way.
    ASSERT_EQ(writeTmcFile((dir / "m.tmc").string(),
                           compileMacro("CHAIN(\"abcdefghi.tmc-more-than-the-field\") END").macro),
              WriteError::None);
    ASSERT_TRUE(longer.interp().start("m.tmc", dir.string()));
    longer.run();
    EXPECT_EQ(longer.out, std::vector<std::string>{"2"});
}

TEST(MacroLoader, ReturnIntoAnotherMacrosCodeIsAFault) {
    // the subroutine stack survives CHAIN(: a RETURN there must not land inside an operand
    auto dir = test::testDir("chain_return");
    // The address pushed by a.tmc's GOSUB survives the CHAIN(; in b.tmc it falls among the operand
    // words of the assignments before RETURN, so RETURN faults with 4050 and SHOW(1) never runs.
    ASSERT_EQ(writeTmcFile((dir / "a.tmc").string(),
                           compileMacro("GOSUB s\r\ns:\r\nCHAIN(\"b.tmc\") END").macro),
              WriteError::None);
    ASSERT_EQ(writeTmcFile((dir / "b.tmc").string(),
                           compileMacro("x = 1 y = 2 RETURN SHOW(1) END").macro),
              WriteError::None);
    MacroRunner r;
    ASSERT_TRUE(r.interp().start("a.tmc", dir.string()));
    r.run();
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.messages(), std::vector<int>{4050});
    EXPECT_FALSE(r.interp().running());
}

TEST(MacroLoader, RefusesBadFiles) {
    auto dir = test::testDir("bad_files");
    CompiledMacro good = compileMacro("x = 1 GOTO a\r\na:\r\nEND").macro;
    struct BadCase {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        int message;
    };
    // good compiles to = X, #1 in words 0-2 (code bytes 0-5), GOTO in words 3-4 and END at word 5.
    // Byte +2 is the low byte of X's slot operand and +3 its high byte, so writing 0x80 there
    // makes the destination a constant. Byte +6 is the GOTO opcode, and +8 is the low byte of its
    // target word.
    const BadCase cases[] = {
        {"older version", [](auto& b) { b[50] = 'd'; }, 1589},
        {"cut short", [](auto& b) { b.resize(b.size() - 3); }, 1503},
        {"constant written", [](auto& b) { b[kCodeOffset + 3] = 0x80; }, 4050}, // = #0, X
        {"slot out of range", [](auto& b) { b[kCodeOffset + 2] = 200; }, 4050},
        {"jump outside", [](auto& b) { b[kCodeOffset + 8] = 99; }, 4050},
        {"jump into an operand", [](auto& b) { b[kCodeOffset + 8] = 1; }, 4050},
        {"unknown opcode", [](auto& b) { b[kCodeOffset + 6] = 250; }, 4050},
        {"huge image",
         [](auto& b) {
             // Bytes 53 and 54 hold the string store size, after the version byte and the slot
             // count, so 0xFFFF makes the loader refuse the image with 1526.
             b[53] = 0xFF;
             b[54] = 0xFF;
         },
         1526},
    };
    for (const BadCase& c : cases) {
        // Each case spoils a fresh copy of the good file's bytes.
        std::vector<std::uint8_t> bytes = encodeTmc(good);
        c.spoil(bytes);
        {
            std::ofstream f(dir / "bad.tmc", std::ios::binary);
            f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        MacroRunner r;
        EXPECT_FALSE(r.interp().start("bad.tmc", dir.string())) << c.what;
        EXPECT_EQ(r.messages(), std::vector<int>{c.message}) << c.what;
        EXPECT_FALSE(r.interp().running());
        EXPECT_EQ(r.ended, 0) << "no end-of-macro actions for a macro that never started";
    }
    MacroRunner r;
    // A file that is not there gives 1500, the same message as a CHAIN( to a missing macro.
    EXPECT_FALSE(r.interp().start("absent.tmc", dir.string()));
    EXPECT_EQ(r.messages(), std::vector<int>{1500});
}

TEST(MacroLoader, FindsTheFileWhateverTheCaseOfItsName) {
    auto dir = test::testDir("case");
    // The file is written as Upper.TMC and started as upper.tmc.
    ASSERT_EQ(writeTmcFile((dir / "Upper.TMC").string(), compileMacro("SHOW(3) END").macro),
              WriteError::None);
    MacroRunner r;
    ASSERT_TRUE(r.interp().start("upper.tmc", dir.string()));
    r.run();
    EXPECT_EQ(r.out, std::vector<std::string>{"3"});
}

TEST(MacroDebugger, StepRunsToTheNextSourceLine) {
    MacroRunner r(Via::MemoryDebug);
    std::vector<std::string> vars;
    ASSERT_TRUE(r.start("a = 1\r\nb$ = \"x\"\r\nc = a + 2\r\nEND"));
    // the variable lines come through the hook; a fresh runner with the hook set
    r.interp().openDebugger();
    ASSERT_EQ(r.interp().debugMode(), 2);
    r.interp().runSlice(nullptr); // runs to the first new line
    EXPECT_EQ(r.lines.size(), 1u);
    // The first slice ran until one new source line was reached and reported it; later slices move
    // on only after requestStep.
    r.interp().runSlice(nullptr); // no step requested: nothing happens
    EXPECT_EQ(r.lines.size(), 1u);
    r.interp().requestStep();
    r.interp().runSlice(nullptr);
    EXPECT_EQ(r.lines.size(), 2u);
    // Closing the debugger lets the rest of the macro run to its end.
    r.interp().closeDebugger();
    r.run();
    EXPECT_FALSE(r.interp().running());
}

TEST(MacroDebugger, StopFromAHookWaitsForTheInstruction) {
    test::FakeHost host;
    Interpreter* self = nullptr;
    MacroHooks hooks;
    // The hook stops the interpreter while the slice is reporting a source line.
    hooks.showSourceLine = [&](std::uint32_t) { self->stop(); };
    Interpreter in(host, hooks);
    self = &in;
    CompileOptions o;
    o.debug = true;
    ASSERT_TRUE(in.startCompiled(compileMacro("a = 1\r\nb = 2\r\nEND", o).macro, "h.tmc"));
    in.openDebugger();
    in.runSlice(nullptr);
    EXPECT_FALSE(in.running());
    // B is still 0, so the stop took effect before the line b = 2 ran.
    EXPECT_EQ(in.intVariable("B"), 0);
}

TEST(MacroDebugger, VariableLinesNameOnlyRealVariables) {
    test::FakeHost host;
    std::vector<std::string> shown;
    MacroHooks hooks;
    hooks.showVariable = [&](const std::string& s) { shown.push_back(s); };
    Interpreter in(host, hooks);
    CompileOptions o;
    o.debug = true;
    ASSERT_TRUE(in.startCompiled(compileMacro("a = 4\r\nb$ = \"hi\"\r\nc = (a == 4)\r\n"
                                              "IF((5 < a)) a = 0\r\nEND",
                                              o)
                                     .macro,
                                 "v.tmc"));
    in.openDebugger();
    // Steps one source line per slice, bounded at 20 slices in case the macro does not end.
    for (int i = 0; i < 20 && in.running(); ++i) {
        in.requestStep();
        in.runSlice(nullptr);
    }
    // Only A, B$ and C appear: the temporaries holding (a == 4) and (5 < a) never do, and a = 0
    // never runs because 5 < 4 is false.
    EXPECT_EQ(shown, (std::vector<std::string>{"A = 4", "B$ = \"hi\"", "A = 4", "C = 1"}));
}

} // namespace
