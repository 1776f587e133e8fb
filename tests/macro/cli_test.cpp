// telvora --compile and --disassemble, run as functions.
#include "macro/compiler.h"
#include "macro/macro_cli.h"
#include "macro_runner.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace telvora::macro;
using telvora::test::testDir;

namespace {

struct Cli {
    int code;
    std::string out, err;
};

// Runs the command-line entry point with string streams in place of stdout and stderr, and returns
// its exit code and both texts.
Cli run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = runMacroCli(args, out, err);
    return {code, out.str(), err.str()};
}

// The .tmc lands beside the source with the same stem. Its disassembly carries the source's
// leading comment line as the description.
TEST(MacroCli, CompilesBesideTheSourceAndDisassembles) {
    auto dir = testDir("cli");
    const std::string src = (dir / "hello.tms").string();
    { std::ofstream(src) << "; says hello\nname$ = \"world\"\nPRINT(\"hello \" + name$)\nEND\n"; }
    Cli c = run({"--compile", src});
    ASSERT_EQ(c.code, 0) << c.err;
    ASSERT_TRUE(std::filesystem::exists(dir / "hello.tmc"));
    Cli d = run({"--disassemble", (dir / "hello.tmc").string()});
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_NE(d.out.find("description: ; says hello"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("StrAssign NAME$, \"world\""), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("PRINT( s0"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("END 0"), std::string::npos) << d.out;

    // Recompiling with --debug overwrites the same .tmc, which then reports debug words.
    EXPECT_EQ(run({"--compile", src, "--debug"}).code, 0);
    d = run({"--disassemble", (dir / "hello.tmc").string()});
    EXPECT_NE(d.out.find("debug words: yes"), std::string::npos) << d.out;
}

// The message gives the path, the 1-based line of the failing statement, and the error code and
// text, then repeats that source line indented. No output file is left behind.
TEST(MacroCli, ReportsTheErrorWithItsLineAndWritesNothing) {
    auto dir = testDir("cli_error");
    const std::string src = (dir / "bad.tms").string();
    { std::ofstream(src) << "x = 1\ny = nothing\nEND\n"; }
    Cli c = run({"--compile", src});
    EXPECT_EQ(c.code, 1);
    EXPECT_EQ(c.err,
              src + ":2: error 8: Integer variable not previously assigned\n    y = nothing\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.tmc"));
}

// Only the last extension is replaced, matched without regard to case, and a dot in a directory
// name is not taken for one.
TEST(MacroCli, CompiledFileNames) {
    EXPECT_EQ(compiledFileName("dir/HELLO.TMS"), "dir/HELLO.tmc");
    EXPECT_EQ(compiledFileName("dir.d/hello"), "dir.d/hello.tmc");
    EXPECT_EQ(compiledFileName("a.b.tms"), "a.b.tmc");
    auto dir = testDir("cli_self");
    const std::string src = (dir / "x.tmc").string();
    { std::ofstream(src) << "END\n"; }
    // A source already named .tmc maps onto itself, so compiling it fails with code 1 instead of
    // overwriting the source.
    Cli c = run({"--compile", src});
    EXPECT_EQ(c.code, 1);
    std::ifstream in(src);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "END"); // the source was not overwritten
}

// Exit code 1 marks a file problem, and 2 a usage error such as a missing or extra argument.
TEST(MacroCli, FileProblemsAndUsage) {
    Cli c = run({"--compile", "/nonexistent/x.tms"});
    EXPECT_EQ(c.code, 1);
    EXPECT_EQ(c.err, "Cannot open file - /nonexistent/x.tms\n");
    auto dir = testDir("cli_old");
    { std::ofstream(dir / "old.tmc") << std::string(50, ' ') << "d" << std::string(20, '\0'); }
    c = run({"--disassemble", (dir / "old.tmc").string()});
    EXPECT_EQ(c.code, 1);
    EXPECT_NE(c.err.find("Macro was compiled with earlier Telvora version."), std::string::npos);
    EXPECT_EQ(run({"--compile"}).code, 2);
    EXPECT_EQ(run({"--disassemble", "a", "b"}).code, 2);
    EXPECT_TRUE(isMacroCliCommand({"--compile", "x.tms"}));
    EXPECT_FALSE(isMacroCliCommand({"session.tsf"}));
}

} // namespace
