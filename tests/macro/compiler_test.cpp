// Compiler rows: source -> instructions (as the disassembler lists them), and
// source -> error code and line, for every error code the compiler can give.
#include "macro/compiler.h"
#include "macro/disassembler.h"
#include "macro/lexer.h"
#include "macro/opcodes.h"

#include <gtest/gtest.h>

using namespace telvora::macro;

namespace {

// The instructions of a compiled source, one "NAME operands" per instruction, joined by " | ".
std::string instructions(const std::string& source) {
    // Compiles with default options; a failed compile yields "error N", so a row can also expect a
    // refusal by its code.
    CompileResult r = compileMacro(source);
    if (!r.ok()) return "error " + std::to_string(r.error.code);
    std::string listing = disassemble(r.macro);
    std::string out;
    // The disassembly opens with a part that ends in a blank line, so reading starts just after
    // that "\n\n", at the first instruction line.
    std::size_t pos = listing.find("\n\n") + 2;
    while (pos < listing.size()) {
        std::size_t nl = listing.find('\n', pos);
        std::string line = listing.substr(pos, nl - pos);
        // Drops the leading field up to and including the first tab, leaving "NAME operands"; a
        // line without a tab is kept whole, since npos + 1 is 0.
        line = line.substr(line.find('\t') + 1);
        // The separator goes between instructions only, never before the first.
        out += (out.empty() ? "" : " | ") + line;
        pos = nl + 1;
    }
    return out;
}

// One compile row: the source and the joined listing that instructions() must give for it.
struct Row {
    const char* source;
    const char* expected;
};

class CompilesTo : public testing::TestWithParam<Row> {};

TEST_P(CompilesTo, Instructions) {
    // The source is streamed into the failure message, so a failing row names itself.
    EXPECT_EQ(instructions(GetParam().source), GetParam().expected) << GetParam().source;
}

// Targets written @n are word offsets into the code. In the IF/ELSE row, = X, #1 fills words 0-2,
// IF( X, @11 fills words 3-5, = Y, #2 fills words 6-8 and GOTO @14 fills words 9-10. A false X
// therefore jumps to word 11, the ELSE assignment, and the then-branch jumps over it to END at 14.
// In the WHILE row the IF( at word 7 leaves for END at word 21, and GOTO @3 goes back to the
// comparison at word 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompilesTo,
    testing::Values(
        Row{"END", "END 0"}, Row{"x=1 END", "= X, #1 | END 0"},
        Row{"x = 1\r\nEND", "= X, #1 | END 0"}, Row{"x = 12ab END", "= X, #12 | END 0"},
        Row{"x = -5 END", "Negate #5, t0 | = X, t0 | END 0"},
        Row{"x = 1 y = x + 2 * 3 - 4 END",
            "= X, #1 | IntAccOpen X | * #2, #3, t0 | + t0 | - #4 | IntAccClose t1 | = Y, t1 | "
            "END 0"},
        Row{"x = 1 y = (x < 2) END", "= X, #1 | < X, #2, t0 | = Y, t0 | END 0"},
        Row{"x = 1 y = ((x < 2) && (x > 0)) END",
            "= X, #1 | < X, #2, t0 | > X, #0, t1 | && t0, t1, t2 | = Y, t2 | END 0"},
        Row{"a$ = \"say \"\"hi\"\"\" + \"!\" END",
            "StrAccOpen \"say \"\"hi\"\"\" | StrAppend \"!\" | StrAccClose s0 | "
            "StrAssign A$, s0 | END 0"},
        Row{"a$ = LEFT(\"abc\", 2) END", "LEFT( \"abc\", #2, s0 | StrAssign A$, s0 | END 0"},
        Row{"x = TRUE y = LEN(\"ab\") END",
            "TRUE t0 | = X, t0 | LEN( \"ab\", t1 | = Y, t1 | END 0"},
        Row{"a$ = INPUT() END", "INPUT( s0 | StrAssign A$, s0 | END 0"},
        Row{"HALT END", "HALT | END 0"},
        Row{"x = 1 IF(x) y = 2 ELSE y = 3 END",
            "= X, #1 | IF( X, @11 | = Y, #2 | GOTO @14 | = Y, #3 | END 0"},
        Row{"x = 1 IF(x) { y = 2 z = 3 } END", "= X, #1 | IF( X, @12 | = Y, #2 | = Z, #3 | END 0"},
        // the inner condition of a single-statement body is kept
        Row{"a = 1 b = 0 IF(a) IF(b) x = 1 END",
            "= A, #1 | = B, #0 | IF( A, @15 | IF( B, @15 | = X, #1 | END 0"},
        // a brace in a comment or a literal does not open a block
        Row{"x = 1 IF(x) ; {\r\ny = 2 END", "= X, #1 | IF( X, @9 | = Y, #2 | END 0"},
        Row{"x = 1 IF(x) PRINT(\"{\") END", "= X, #1 | IF( X, @8 | PRINT( \"{\" | END 0"},
        Row{"x = 1 IF(x) {\r\nPRINT(\"a\")\r\n} ELSE {\r\nx = 2\r\n} END",
            "= X, #1 | IF( X, @10 | PRINT( \"a\" | GOTO @13 | = X, #2 | END 0"},
        Row{"x = 0 DO x = x + 1 UNTIL(x == 3) END",
            "= X, #0 | IntAccOpen X | + #1 | IntAccClose t0 | = X, t0 | == X, #3, t1 | "
            "IF( t1, @3 | END 0"},
        Row{"x = 0 WHILE(x < 3) x = x + 1 WEND END",
            "= X, #0 | < X, #3, t0 | IF( t0, @21 | IntAccOpen X | + #1 | IntAccClose t1 | "
            "= X, t1 | GOTO @3 | END 0"},
        Row{"PROMPT PWAIT(1, 50) PEND END", "PROMPT | PWAIT( #1, #50 | PEND | END 0"},
        Row{"GOTO later\r\nHALT\r\nlater:\r\nEND", "GOTO @3 | HALT | END 0"},
        Row{"top:\r\nGOSUB top\r\nRETURN END", "GOSUB @0 | RETURN | END 0"},
        // ELSE matches as a prefix: ELSEX is ELSE and X
        Row{"x = 1 IF(x) y = 1 ELSEX = 2 END",
            "= X, #1 | IF( X, @11 | = Y, #1 | GOTO @14 | = X, #2 | END 0"},
        Row{"; a comment\nx = 1 ; another\rEND", "= X, #1 | END 0"},
        // labels in comments are no labels
        Row{";a:\r\n  ; a:\r\na:\r\nx = 1 ; a:\r\nGOTO a END", "= X, #1 | GOTO @0 | END 0"}));

TEST(Compiler, EncodesOperandWordsAsDocumented) {
    CompileResult r = compileMacro("n = 7 b$ = \"hi\" a$ = b$ + \"x\" END");
    ASSERT_TRUE(r.ok());
    // Operand words with the top bit set, 0x8000 plus a byte offset, name a constant in the pool:
    // 0x8000 is the 7 at offset 0, 0x8004 is "hi" at 4 and 0x8007 is "x" at 7.
    const std::vector<std::uint16_t> expected{1,   3,       0x8000, // n := constant at 0
                                              206, 3,       0x8004, // b$ (slot byte 0) := "hi" at 4
                                              209, 3,       207,    0x8007,
                                              211, 0,          // accumulate b$ + "x" into s0
                                              206, 3 + 256, 0, // a$ (slot byte 256) := s0
                                              47,  0};
    EXPECT_EQ(r.macro.code, expected);
    // The integer 7 is stored as four little-endian bytes, and each string literal follows with
    // its terminating zero byte.
    EXPECT_EQ(r.macro.constants, (std::vector<std::uint8_t>{7, 0, 0, 0, 'h', 'i', 0, 'x', 0}));
    EXPECT_EQ(r.macro.intNames, (std::vector<std::uint8_t>{'N', 0}));
    // Each string name is followed by its operand word in two little-endian bytes: 3,0 is 3 for
    // B$, and 3,1 is 259, the 3 + 256 used for A$ in the code above.
    EXPECT_EQ(r.macro.stringNames,
              (std::vector<std::uint8_t>{'B', '$', 0, 3, 0, 'A', '$', 0, 3, 1}));
    EXPECT_EQ(r.macro.intSlotCount, 2 + 12);
    // Two string variables of 256 bytes each give the 512-byte store, which is why A$ sits at slot
    // byte 256.
    EXPECT_EQ(r.macro.stringStoreSize, 512);
}

TEST(Compiler, DebugWordsCarryLineOffsetsAndLabelsShowTheirLine) {
    CompileOptions debug;
    debug.debug = true;
    // Offsets count bytes from the start of the source. "x = 1\r\n" is 7 bytes, so GOTO's line
    // starts at 7, "b:\r\n" at 15, "  y = 2" at 19 and END at 28. The label line itself emits no
    // code.
    CompileResult r = compileMacro("x = 1\r\nGOTO b\r\nb:\r\n  y = 2\r\nEND", debug);
    ASSERT_TRUE(r.ok());
    // Each statement's last word names the line that runs next: = X #1 [GOTO: 7] |
    // GOTO @7 [patched to the line of "y = 2": 19] | = Y #2 [END: 28] | END 0 [28]
    EXPECT_EQ(r.macro.code, (std::vector<std::uint16_t>{1, 3, 0x8000, 7, 30, 7, 19, 1, 4, 0x8004,
                                                        28, 47, 0, 28}));
    // the same source without debug: only the debug words differ
    CompileResult plain = compileMacro("x = 1\r\nGOTO b\r\nb:\r\n  y = 2\r\nEND");
    // Without debug words, = X, #1 takes three words and GOTO two, so the label resolves to word 5
    // instead of the 7 seen with debug words.
    EXPECT_EQ(plain.macro.code,
              (std::vector<std::uint16_t>{1, 3, 0x8000, 30, 5, 1, 4, 0x8004, 47, 0}));
}

TEST(Compiler, LabelFixupsDoNotTouchDebugWordsOfEqualValue) {
    // a line offset of 57344 is the debug word 0xE000, the placeholder of label 0: put the
    // END line there, so that the GOTO's patched debug word and END's both hold it
    std::string source = "GOTO a\r\n;" + std::string(57329, ' ') + "\r\na:\r\nEND";
    CompileOptions debug;
    debug.debug = true;
    // "GOTO a\r\n" is 8 bytes, the comment line is 57330 bytes plus 2 for its line end, and
    // "a:\r\n" adds 4, so END starts at 8 + 57332 + 4 = 57344.
    CompileResult r = compileMacro(source, debug);
    ASSERT_TRUE(r.ok()) << r.error.code;
    // GOTO with its target and debug word takes three words, and END with its operand and debug
    // word takes another three.
    ASSERT_EQ(r.macro.code.size(), 6u);
    EXPECT_EQ(r.macro.code[1], 3);      // the jump to the END instruction
    EXPECT_EQ(r.macro.code[2], 0xE000); // the GOTO's debug word: END's line
    EXPECT_EQ(r.macro.code[5], 0xE000); // END's debug word
}

TEST(Lexer, KeywordsFirstInTableOrder) {
    auto first = [](const char* text) {
        Lexer l(text);
        Token t = l.next();
        // A keyword token indexes kOpTable, whose spelling is returned; any other token is
        // reported as a name with its text.
        return t.kind == TokenKind::Keyword ? std::string(kOpTable[t.keyword].keyword)
                                            : "name " + t.text;
    };
    // Some keywords match at the start of a longer word, so ELSEX and TRUEX give ELSE and TRUE.
    // IF( needs its parenthesis right after IF, and DO is taken only before a separator, which
    // makes IFX, "IF (x)" and DOIT names. Letters match in either case.
    EXPECT_EQ(first("ELSEX"), "ELSE");
    EXPECT_EQ(first("TRUEX"), "TRUE");
    EXPECT_EQ(first("IFX"), "name IFX");
    EXPECT_EQ(first("IF (x)"), "name IF");
    EXPECT_EQ(first("if(x)"), "IF(");
    EXPECT_EQ(first("DOIT"), "name DOIT");
    EXPECT_EQ(first("DO\tx"), "DO");
    EXPECT_EQ(first("END"), "END");
    EXPECT_EQ(first("dialogbox"), "DIALOGBOX");
    EXPECT_EQ(first("DIAL(a$)"), "DIAL(");
    EXPECT_EQ(first("addcommand("), "ADDCOMMAND(");
    EXPECT_EQ(first("<= 1"), "<=");
    EXPECT_EQ(first("&&"), "&&");
}

TEST(Lexer, LfCrAndCrLfAllEndLines) {
    Lexer l("a\nb\rc\r\nd");
    for (int line = 1; line <= 4; ++line)
        EXPECT_EQ(l.next().line, line);
}

// One refusal row: the source, the expected error code and the 1-based line it is reported on.
struct ErrorRow {
    const char* source;
    int code;
    int line;
};

class FailsWith : public testing::TestWithParam<ErrorRow> {};

TEST_P(FailsWith, CodeAndLine) {
    // Compiles with default options; the code and the line must both match.
    CompileResult r = compileMacro(GetParam().source);
    EXPECT_EQ(r.error.code, GetParam().code) << GetParam().source;
    EXPECT_EQ(r.error.line, GetParam().line) << GetParam().source;
    // Every code a row expects must also have a message text.
    EXPECT_FALSE(compileErrorText(GetParam().code).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, FailsWith,
    testing::Values(
        ErrorRow{"x = LEN(\"a\"\r\nEND", 1, 1},
        ErrorRow{"a$ = \"x\"\r\nx = (a$ == \"y\") END", 1, 2},
        ErrorRow{"x = (1 + 2\r\nEND", 2, 2},
        ErrorRow{"x = 1 IF(x y = 1 END", 2, 1},
        ErrorRow{"a = 1 b = 2\r\nx = a < b END", 3, 2},
        ErrorRow{"a = 1 x = (a < 1) && (a < 2) END", 3, 1},
        ErrorRow{"x = 1 y:\r\nEND", 3, 1},
        ErrorRow{"x = 1 IF(x)\r\n{ y = 1 } END", 3, 2},
        ErrorRow{"x = 1 IF(X) {Y = 1} END", 16, 1},
        ErrorRow{"5 = 3 END", 3, 1},
        ErrorRow{"x = ! END", 3, 1},
        ErrorRow{"GOTO nowhere END", 4, 1},
        ErrorRow{"GOTO later END\r\nlater:\r\nx = 1", 4, 1},
        ErrorRow{"x = ABS(\"a\") END", 5, 1},
        ErrorRow{"x$ = \"a\" IF(x$) x = 1 END", 5, 1},
        ErrorRow{"x$ = LEFT(\"a\" 2) END", 6, 1},
        ErrorRow{"x$ = CHAR(65)\r\ny$ = LEFT(5, 1) END", 7, 2},
        ErrorRow{"x = y END", 8, 1},
        ErrorRow{"x$ = y$ END", 9, 1},
        ErrorRow{"x$ = \"abc\r\nEND", 11, 1},
        ErrorRow{"a = 1 b = 1 c = 1 d = 1 e = 1 f = 1\r\nIF(a*b == c*d*e*f) a = 2 END", 14, 2},
        ErrorRow{"x = \"a\" END", 15, 1},
        ErrorRow{"a$ = \"a\" b$ = a$ - \"b\" END", 15, 1},
        ErrorRow{"x = -\"a\" END", 15, 1},
        ErrorRow{"x = 1 IF(x) {\r\ny = 2\r\nEND", 16, 3},
        ErrorRow{"DO x = 1\r\nEND", 17, 2},
        ErrorRow{"x = 1 WHILE(x) x = 0 END", 18, 1},
        ErrorRow{"", 19, 1},
        ErrorRow{"x = 1\r\ny = 2\r\n", 19, 3},
        ErrorRow{"PROMPT PWAIT(1, 5) END", 20, 1},
        ErrorRow{"x = 1\r\nELSE END", 21, 2},
        ErrorRow{"x = 1 UNTIL(x) END", 22, 1},
        ErrorRow{"WEND END", 23, 1},
        ErrorRow{"} END", 24, 1},
        ErrorRow{"PEND END", 25, 1},
        ErrorRow{"a:\r\nb:\r\n  a:\r\nEND", 26, 3},
        ErrorRow{"x = 1 IF(x = 2) y = 1 END", 27, 1},
        ErrorRow{"x = 1 y = ABS(x = 2) END", 27, 1},
        // CR alone and LF alone end lines too
        ErrorRow{"x = 1\ry = 2\rz = q END", 8, 3},
        ErrorRow{"x = 1\ny = 2\nz = q END", 8, 3}));
// clang-format on

TEST(CompilerErrors, LiteralOfMoreThan255CharactersIsRefused) {
    // 255 characters fit; one more gives code 11, the same code an unterminated literal gets.
    EXPECT_EQ(compileMacro("a$ = \"" + std::string(255, 'x') + "\" END").error.code, 0);
    EXPECT_EQ(compileMacro("a$ = \"" + std::string(256, 'x') + "\" END").error.code, 11);
}

TEST(CompilerErrors, CancelStopsAtTheCurrentStatement) {
    CompileOptions o;
    o.progress = [](int line) { return line < 3; };
    CompileResult r = compileMacro("x = 1\r\nx = 2\r\nx = 3\r\nx = 4\r\nEND", o);
    EXPECT_EQ(r.error.code, 10);
    EXPECT_EQ(r.error.line, 3);
}

TEST(CompilerErrors, The79thStringVariableIsOutOfMemory) {
    std::string src;
    for (int i = 0; i < 78; ++i)
        src += "s" + std::to_string(i) + "$ = \"\"\r\n";
    EXPECT_EQ(compileMacro(src + "END").error.code, 0);
    CompileResult r = compileMacro(src + "last$ = \"\"\r\nEND");
    EXPECT_EQ(r.error.code, 14);
    EXPECT_EQ(r.error.line, 79);
}

TEST(CompilerErrors, CodeAreaIsCheckedOnEveryEmittedWord) {
    // one statement that emits far more than the 8000 words of the code area
    std::string src = "x = 1 y = x";
    // Each " + x" adds instruction words to the same statement, so the code-area check has to fire
    // in the middle of one statement.
    for (int i = 0; i < 5000; ++i)
        src += " + x";
    CompileResult r = compileMacro(src + " END");
    EXPECT_EQ(r.error.code, 14);
    std::string many;
    // Each "x = 1" emits three words, so 2700 lines need 8100 words, past the 8000-word code area.
    for (int i = 0; i < 2700; ++i)
        many += "x = 1\n";
    EXPECT_EQ(compileMacro(many + "END").error.code, 14);
}

TEST(CompilerErrors, AccumulatorsNestAtMostEightDeep) {
    auto nested = [](int depth) {
        std::string e = "x";
        // nested(1) is "x + (x + x)": each level wraps the previous sum in parentheses, so depth d
        // nests d + 1 sums.
        for (int i = 0; i < depth; ++i)
            e = "x + (" + e + " + x)";
        return "x = 1 y = " + e + " END";
    };
    // Seven levels, which is eight nested sums, still compile; eight levels need a ninth sum and
    // fail with code 14.
    EXPECT_EQ(compileMacro(nested(7)).error.code, 0);
    EXPECT_EQ(compileMacro(nested(8)).error.code, 14);
}

TEST(CompilerErrors, ReportsTheTextOfTheErrorLine) {
    CompileResult r = compileMacro("x = 1\r\n   y = zz\r\nEND");
    // The reported line text has the leading blanks of the source line removed.
    EXPECT_EQ(r.error.lineText, "y = zz");
}

} // namespace
