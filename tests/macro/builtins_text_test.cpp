// String, number and time built-ins, each run from macro source through the compiler and
// the interpreter, from memory and through a written and re-read .tmc file.
#include "macro_runner.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::macro;
using test::MacroRunner;
using test::Via;

namespace {

class Builtin : public testing::TestWithParam<Via> {};

// Each test runs four ways: from memory or through a written and re-read .tmc, each also in its
// Debug variant, so every expected output must hold for all four.
INSTANTIATE_TEST_SUITE_P(Ways, Builtin,
                         testing::Values(Via::Memory, Via::File, Via::MemoryDebug, Via::FileDebug),
                         test::viaName);

// One macro snippet and the text its PRINT and SHOW calls should produce, with the outputs joined
// by single spaces.
struct Case {
    const char* source;
    const char* output;
};

// Each case gets a fresh MacroRunner, so a variable such as s$ never carries into the next case.
// END is appended because no snippet has one, and the source is streamed into any failure to name
// the case.
void runCases(Via via, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        MacroRunner r(via);
        EXPECT_EQ(r.result(std::string(c.source) + " END"), c.output) << c.source;
        EXPECT_TRUE(r.messages().empty()) << c.source; // no 4050: every built-in is there
    }
}

// Out-of-range positions and counts are clipped rather than failing. DELETE("abcdef", 0, 2) covers
// positions 0 and 1, of which only 1 exists, so just a goes. A negative count or a start past the
// end leaves the text alone, and the most negative int as a count still gives an empty result.
TEST_P(Builtin, PositionsAndCountsStayInsideTheText) {
    runCases(
        GetParam(),
        {
            {"PRINT(DELETE(\"abcdef\", 2, 3))", "aef"},
            {"PRINT(DELETE(\"abcdef\", 0, 2)) PRINT(DELETE(\"abc\", 2, -1))", "bcdef abc"},
            {"PRINT(DELETE(\"abc\", 3, 100)) PRINT(DELETE(\"abc\", 9, 1))", "ab abc"},
            {"PRINT(LEFT(\"abc\", 5)) SHOW(LEN(RIGHT(\"abc\", -1))) PRINT(RIGHT(\"abc\", 2))",
             "abc 0 bc"},
            {"SHOW(LEN(LEFT(\"abc\", -2147483647 - 1)))", "0"},
            {"PRINT(MID(\"abcdef\", 2, 3)) SHOW(LEN(MID(\"abc\", 5, 2)))", "bcd 0"},
            {"PRINT(MID(\"abc\", 0, 2)) PRINT(MID(\"abc\", 2, 2147483647))", "a bc"},
            {"SHOW(LEN(MID(\"abc\", 2, -1))) SHOW(LEN(MID(\"abc\", -2147483647 - 1, 3)))", "0 0"},
            {"SHOW(LEN(\"\")) SHOW(LEN(\"abcd\"))", "0 4"},
        });
}

// EXTRACT gives field n only when a separator follows it, so field 3 of "a,b,c," is c while field
// 3 of "a,b,c" is the whole text. SUBST rewrites its variable in place and returns how many
// replacements it made, capped by its last argument: "an" in banana with a cap of 9 is found
// twice, leaving ba.
TEST_P(Builtin, ExtractSearchAndSubst) {
    runCases(
        GetParam(),
        {
            {"PRINT(EXTRACT(\",\", \"a,b,c\", 2)) PRINT(EXTRACT(\",\", \"a,b,c\", 3))", "b a,b,c"},
            {"PRINT(EXTRACT(\",\", \"a,b,c,\", 3)) PRINT(EXTRACT(\",\", \"a,b,c\", 1))", "c a"},
            {"PRINT(EXTRACT(\",\", \"a,b,c\", 0)) PRINT(EXTRACT(\"\", \"a,b\", 1))", "a,b,c a,b"},
            {"PRINT(EXTRACT(\"::\", \"x::yy::z\", 2))", "yy"},
            {"SHOW(SEARCH(\"aa\", \"aaaa\")) SHOW(SEARCH(\"b\", \"abcb\"))", "2 2"},
            {"SHOW(SEARCH(\"\", \"abc\")) SHOW(SEARCH(\"abcd\", \"abc\"))", "0 0"},
            {"s$ = \"banana\" n = SUBST(\"a\", s$, \"xy\", 2) SHOW(n) PRINT(s$)", "2 bxynxyna"},
            {"s$ = \"banana\" n = SUBST(\"an\", s$, \"\", 9) SHOW(n) PRINT(s$)", "2 ba"},
            {"s$ = \"banana\" n = SUBST(\"a\", s$, \"x\", 0) SHOW(n) PRINT(s$)", "0 banana"},
            // an empty search text would match forever: no replacement, no loop
            {"s$ = \"abc\" n = SUBST(\"\", s$, \"x\", 5) SHOW(n) PRINT(s$)", "0 abc"},
            {"s$ = \"abc\" n = SUBST(\"z\", s$, \"x\", 5) SHOW(n) PRINT(s$)", "0 abc"},
            // a constant is never written
            {"SHOW(SUBST(\"a\", \"banana\", \"o\", 3)) PRINT(\"banana\")", "3 banana"},
        });
}

// Growth past 255 characters is cut, not refused. Each of 200 x's becomes yy, and the 400
// characters are cut to 255, yet SUBST still reports 200 and the text ends in yyy.
TEST_P(Builtin, EveryStringResultIsCutAt255Characters) {
    MacroRunner r(GetParam());
    const std::string a200 = "a$ = \"" + std::string(200, 'x') + "\" ";
    EXPECT_EQ(r.result(a200 + "n = SUBST(\"x\", a$, \"yy\", 200) SHOW(n) SHOW(LEN(a$)) "
                              "PRINT(RIGHT(a$, 3)) END"),
              "200 255 yyy");
    MacroRunner q(GetParam());
    // QUOTE of 255 characters would make 257 with its two quotes, so the result is cut back to 255
    // and keeps only the opening quote.
    EXPECT_EQ(q.result("a$ = \"" + std::string(255, 'x') +
                       "\" b$ = QUOTE(a$) SHOW(LEN(b$)) PRINT(LEFT(b$, 2)) END"),
              "255 \"x");
    MacroRunner s(GetParam());
    EXPECT_EQ(s.result("a$ = \"" + std::string(255, '1') + "\" SHOW(LEN(UPPERCASE(a$))) END"),
              "255");
}

// CHAR keeps only the low byte, so 321 = 256 + 65 gives A, and CHAR(0) still makes one character.
// CLEAN drops the tab and byte 127 but keeps ~. BITSTRIP clears each byte's top bit, so 193
// becomes 65 and 226 becomes 98.
TEST_P(Builtin, CharactersAndCase) {
    runCases(GetParam(),
             {
                 {"SHOW(CMP(\"ab\", \"ab\")) SHOW(CMP(\"ab\", \"AB\")) SHOW(NULL(\"\"))", "1 0 1"},
                 {"SHOW(ASC(\"A\")) SHOW(ASC(\"\")) SHOW(ASC(CHAR(200)))", "65 0 200"},
                 {"PRINT(CHAR(321)) SHOW(LEN(CHAR(0)))", "A 1"},
                 {"PRINT(UPPERCASE(\"abC1z\")) PRINT(LOWERCASE(\"ABc1Z\"))", "ABC1Z abc1z"},
                 // Windows-1252: e acute, y diaeresis, s caron; the division sign stays
                 {"SHOW(ASC(UPPERCASE(CHAR(233)))) SHOW(ASC(UPPERCASE(CHAR(255))))", "201 159"},
                 {"SHOW(ASC(LOWERCASE(CHAR(138)))) SHOW(ASC(UPPERCASE(CHAR(247))))", "154 247"},
                 {"PRINT(QUOTE(\"hi\")) PRINT(CLEAN(\"a\" + CHAR(9) + \"b~\" + CHAR(127)))",
                  "\"hi\" ab~"},
                 {"PRINT(BITSTRIP(CHAR(193) + CHAR(226) + \"c\"))", "Abc"},
             });
}

// Digits are not checked against the base: VALBIN("102") is 1*4 + 0*2 + 2 = 6, and VALHEX reads g
// as 16. Values wrap at 32 bits, so ffffffff is -1 and VALINT of 2147483648 is the most negative
// int.
TEST_P(Builtin, NumbersInAndOutOfBases) {
    // The STR conversions show negatives as their 32-bit pattern, and ABS leaves the most negative
    // int as it is. CHKSUM adds bytes as signed values: 97 + 98 + 99 = 294, while 255 and 128
    // count as -1 and -128, giving -129.
    runCases(GetParam(),
             {
                 {"SHOW(VALBIN(\"102\")) SHOW(VALHEX(\"ff\")) SHOW(VALHEX(\"FF\"))", "6 255 255"},
                 {"SHOW(VALOCT(\"17\")) SHOW(VALHEX(\"\")) SHOW(VALHEX(\"g\"))", "15 0 16"},
                 {"SHOW(VALHEX(\"ffffffff\")) SHOW(VALHEX(\"100000000\"))", "-1 0"},
                 {"SHOW(VALINT(\"  -42x\")) SHOW(VALINT(\"+7\")) SHOW(VALINT(\"x1\"))", "-42 7 0"},
                 {"SHOW(VALINT(\"2147483648\")) SHOW(VALINT(\"\"))", "-2147483648 0"},
                 {"PRINT(STRHEX(-1)) PRINT(STRHEX(48879)) PRINT(STRINT(-5))", "ffffffff beef -5"},
                 {"PRINT(STROCT(8)) PRINT(STRBIN(5)) PRINT(STRINT(0))", "10 101 0"},
                 {"PRINT(STRINT(-2147483647 - 1)) PRINT(STROCT(-1))", "-2147483648 37777777777"},
                 {"PRINT(STRBIN(-1))", "11111111111111111111111111111111"},
                 {"SHOW(ABS(-5)) SHOW(ABS(5)) SHOW(ABS(-2147483647 - 1))", "5 5 -2147483648"},
                 {"SHOW(CHKSUM(\"abc\")) SHOW(CHKSUM(CHAR(255) + CHAR(128)))", "294 -129"},
                 {"SHOW(CRC(\"abc\")) SHOW(CRC(\"\")) SHOW(CRC(\"a\"))", "7908 0 97"},
             });
}

// Local time in a fixed zone with summer time, restored afterwards.
class FixedZone {
public:
    // Saves any current TZ before replacing it; tzset makes local-time calls use the new zone at
    // once.
    explicit FixedZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Puts the saved TZ back, or removes TZ when none was saved, then calls tzset again so later
    // tests see the restored zone.
    ~FixedZone() {
        if (old_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
    }

private:
    std::string old_;
};

// INTTIME takes hour, day, month and years since 1900, as the 90 and 126 cases show, and builds
// the time in the fixed zone.
TEST_P(Builtin, TimeValuesInLocalTime) {
    // A POSIX zone string: five hours west of UTC, with summer time from the second Sunday of
    // March to the first Sunday of November.
    FixedZone zone("EST5EDT,M3.2.0,M11.1.0");
    runCases(GetParam(),
             {
                 {"PRINT(STRTIME(0))", "Wed Dec 31 19:00:00 1969"},
                 {"t = INTTIME(14, 13, 11, 90) SHOW(t) PRINT(STRTIME(t))",
                  "658522800 Tue Nov 13 14:00:00 1990"},
                 // summer time: 9:00 EDT is 13:00 UTC
                 {"t = INTTIME(9, 4, 7, 126) SHOW(t) PRINT(STRTIME(t))",
                  "1783170000 Sat Jul  4 09:00:00 2026"},
                 {"SHOW(LEN(STRTIME(658522800)))", "24"},
                 // fields past their range carry over; a year past 32-bit time is -1
                 {"PRINT(STRTIME(INTTIME(24, 31, 12, 99)))", "Sat Jan  1 00:00:00 2000"},
                 {"SHOW(INTTIME(0, 1, 1, 2000))", "-1"},
             });
    // TIME? cannot be pinned to a value, so it is bounded by the clock read just before the runner
    // is made and just after its result returns.
    const std::time_t before = std::time(nullptr);
    MacroRunner r(GetParam());
    const std::string now = r.result("SHOW(TIME?) END");
    EXPECT_GE(std::stoll(now), before);
    EXPECT_LE(std::stoll(now), std::time(nullptr));
}

// Looks up each listed op by its code in a freshly built interpreter's table, and any failure
// names the missing op through opName.
TEST(BuiltinTable, EveryFileStringNumberAndTimeKeywordIsRegistered) {
    test::FakeHost host;
    Interpreter in(host);
    const Op ops[] = {
        Op::FOpen,       Op::FClose,     Op::FRead,     Op::FReadLn,    Op::FWrite,
        Op::FWriteLn,    Op::FSeek,      Op::FileSize,  Op::FileTime,   Op::FileAttribute,
        Op::SetFileAttr, Op::DeleteFile, Op::Rename,    Op::CopyFile,   Op::FileFind,
        Op::FindNext,    Op::MkDir,      Op::RmDir,     Op::ChgDir,     Op::ChgDrive,
        Op::CurDirQ,     Op::CurDriveQ,  Op::Environ,   Op::ClipToFile, Op::FileToClip,
        Op::Len,         Op::Left,       Op::Right,     Op::Mid,        Op::Delete,
        Op::Extract,     Op::Search,     Op::Subst,     Op::Cmp,        Op::Null,
        Op::Asc,         Op::Char,       Op::UpperCase, Op::LowerCase,  Op::Quote,
        Op::Clean,       Op::BitStrip,   Op::ValInt,    Op::ValHex,     Op::ValOct,
        Op::ValBin,      Op::StrInt,     Op::StrHex,    Op::StrOct,     Op::StrBin,
        Op::Abs,         Op::ChkSum,     Op::Crc,       Op::TimeQ,      Op::StrTime,
        Op::IntTime,     Op::Call,
    };
    for (Op op : ops)
        EXPECT_NE(in.builtins().find(code(op)), nullptr) << opName(code(op));
}

} // namespace
