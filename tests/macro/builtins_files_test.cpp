// File and directory built-ins on a temporary directory, run from macro source (from
// memory and through a re-read .tmc file): handles, reads and writes, seeks, sizes, times,
// attributes, searches, renames, copies and directories, their failure results, and what
// the end of a macro closes.
#include "macro/core_builtins.h"
#include "macro/file_jobs.h"
#include "test_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace telvora;
using namespace telvora::macro;
using test::MacroRunner;
using test::slurp;
using test::spit;
using test::Via;
namespace fs = std::filesystem;

namespace {

// Counts this process's open descriptors by listing /proc/self/fd; the listing holds one open
// itself, but it does so in every call, so two counts can still be compared.
int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Each test works in its own directory, which is both the macro directory and the current
// directory while it runs.
class Files : public testing::TestWithParam<Via> {
protected:
    // Changing the current directory makes relative names in the macros land in this test's
    // directory; TearDown puts the old one back.
    void SetUp() override {
        dir = test::currentTestDir("files_");
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override { fs::current_path(old); }

    // Runs the macro to its end, ticking while it waits; the ticks it waited.
    int run(MacroRunner& m, const std::string& source) {
        // Clearing out first leaves only this run's output to check.
        m.out.clear();
        m.interp().setMacroDirectory(dir.string());
        // A source that fails to start gives -1 instead of a tick count.
        if (!m.start(source)) return -1;
        int ticks = 0;
        // The cap of 100000 ticks bounds a macro that never ends.
        while (m.interp().running() && ticks < 100000) {
            m.run();
            if (!m.interp().running()) break;
            // A tick lets waiting work, such as a copy in steps, go on before the next run.
            m.interp().onTick();
            ++ticks;
        }
        return ticks;
    }
    // A new runner for each call, made the way the parameter names, with the outputs joined by
    // single spaces.
    std::string result(const std::string& source) {
        MacroRunner m(GetParam());
        run(m, source);
        std::string s;
        for (const auto& o : m.out)
            s += (s.empty() ? "" : " ") + o;
        return s;
    }

    fs::path dir, old;
};

// Every test runs four times: from memory and from a written file, each with and without
// debugging.
INSTANTIATE_TEST_SUITE_P(Ways, Files,
                         testing::Values(Via::Memory, Via::File, Via::MemoryDebug, Via::FileDebug),
                         test::viaName);

// Traced: FWRITELN("hello") writes 5 characters plus CR LF, giving 7; FWRITE with 3 takes "abc"; a
// count of -5 writes 0; an empty FWRITELN writes 2; so the size is 7 + 3 + 2 = 12.
TEST_P(Files, OpenWriteReadSeekAndSize) {
    EXPECT_EQ(result("h = FOPEN(4097, \"Data.txt\") SHOW((h >= 5)) "
                     "SHOW(FWRITELN(h, \"hello\")) SHOW(FWRITE(h, 3, \"abcdef\")) "
                     "SHOW(FWRITE(h, -5, \"xyz\")) SHOW(FWRITELN(h, \"\")) SHOW(FILESIZE(h)) "
                     "FCLOSE(h) END"),
              "1 7 3 0 2 12");
    EXPECT_EQ(slurp(dir / "Data.txt"), "hello\r\nabc\r\n");
    // the name is found whatever its case; reads, seeks and a write refused on a read handle
    EXPECT_EQ(result("h = FOPEN(0, \"DATA.TXT\") l$ = FREADLN(h) SHOW(LEN(l$)) "
                     "PRINT(LEFT(l$, 5)) PRINT(FREAD(h, 3)) SHOW(FSEEK(h, 2, 0)) "
                     "PRINT(FREAD(h, 3)) SHOW(FSEEK(h, 2, 1)) PRINT(FREAD(h, 1)) "
                     "SHOW(FSEEK(h, -3, 2)) SHOW(LEN(FREAD(h, 100))) SHOW(LEN(FREADLN(h))) "
                     "SHOW(FSEEK(h, 0, 3)) SHOW(FSEEK(h, -1, 0)) SHOW(FWRITELN(h, \"x\")) "
                     "SHOW(FWRITE(h, 1, \"x\")) FCLOSE(h) END"),
              "7 hello abc 2 llo 7 a 9 3 0 -1 -1 -1 -1");
    // read-write: a write after a read lands where the read stopped
    EXPECT_EQ(result("h = FOPEN(2, \"data.txt\") PRINT(FREAD(h, 2)) SHOW(FWRITE(h, 2, \"LL\")) "
                     "PRINT(FREAD(h, 1)) SHOW(FILESIZE(h)) FCLOSE(h) END"),
              "he 2 o 12");
    // The read-write pass replaced bytes 2 and 3 in place, leaving the size at 12.
    EXPECT_EQ(slurp(dir / "Data.txt"), "heLLo\r\nabc\r\n");
    // A missing name, mode 3 and a directory all give -1; mode 16384 gives 0 for an existing file
    // and -1 for a missing one.
    EXPECT_EQ(result("SHOW(FOPEN(0, \"missing.txt\")) SHOW(FOPEN(3, \"data.txt\")) "
                     "SHOW(FOPEN(0, \".\")) SHOW(FOPEN(16384, \"data.txt\")) "
                     "SHOW(FOPEN(16384, \"nothing\")) END"),
              "-1 -1 -1 0 -1");
}

// Lines are returned with their endings: "one\n" has length 4 and "two\r\n" 5; the last line comes
// back without one, and a read past the end gives an empty string.
TEST_P(Files, ReadLinesUpToTheLastOneWithoutLineFeed) {
    spit(dir / "lines.txt", "one\ntwo\r\nlast");
    EXPECT_EQ(result("h = FOPEN(0, \"lines.txt\") a$ = FREADLN(h) b$ = FREADLN(h) "
                     "c$ = FREADLN(h) d$ = FREADLN(h) SHOW(LEN(a$)) SHOW(LEN(b$)) PRINT(c$) "
                     "SHOW(NULL(d$)) END"),
              "4 5 last 1");
    // A 301-byte line is read as 255 characters and then the 46 left, 45 of them with the line
    // feed; after that FREAD finds nothing.
    spit(dir / "long.txt", std::string(300, 'z') + "\n");
    EXPECT_EQ(result("h = FOPEN(0, \"long.txt\") SHOW(LEN(FREADLN(h))) SHOW(LEN(FREADLN(h))) "
                     "SHOW(LEN(FREAD(h, 1000))) END"),
              "255 46 0");
}

TEST_P(Files, WritesThatFailReportMinusOne) {
    // /dev/full takes nothing: every write fails with "no space left"
    EXPECT_EQ(result("h = FOPEN(1, \"/dev/full\") SHOW((h >= 5)) SHOW(FWRITELN(h, \"x\")) "
                     "SHOW(FWRITE(h, 1, \"y\")) SHOW(FWRITELN(h, \"\")) FCLOSE(h) END"),
              "1 -1 -1 -1");
    // Handles never opened give -1 for writes, sizes, times and seeks and an empty string for a
    // read.
    EXPECT_EQ(result("SHOW(FWRITELN(5, \"x\")) SHOW(FWRITE(77, 1, \"x\")) "
                     "SHOW(FWRITELN(-1, \"x\")) SHOW(FILESIZE(5)) SHOW(FILETIME(5)) "
                     "SHOW(LEN(FREAD(5, 9))) SHOW(FSEEK(5, 0, 0)) END"),
              "-1 -1 -1 -1 -1 0 -1");
}

// Descriptors 0, 1, 2 and both ends of the pipe are open in the process but were never opened by
// FOPEN; F_GETFD still succeeding on each shows FCLOSE left them open.
TEST_P(Files, FcloseOfAHandleTheMacroDidNotOpenDoesNothing) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const std::string numbers = "0 1 2 " + std::to_string(pipe[0]) + " " + std::to_string(pipe[1]);
    std::string closes;
    for (std::string_view n : {"0", "1", "2"})
        closes += "FCLOSE(" + std::string(n) + ") ";
    closes += "FCLOSE(" + std::to_string(pipe[0]) + ") FCLOSE(" + std::to_string(pipe[1]) + ") ";
    result(closes + "FCLOSE(-1) FCLOSE(2147483647) END");
    for (int fd : {0, 1, 2, pipe[0], pipe[1]})
        EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " of " << numbers;
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// Forty opens against a table of 32: the last h is -1, f31 holds its line and no f32 was created,
// so a failed open makes no file.
TEST_P(Files, TheEndOfTheMacroClosesItsFilesAndWritesTheirData) {
    const int before = openDescriptors();
    MacroRunner m(GetParam());
    run(m, "i = 0 WHILE(i < 40) h = FOPEN(4097, \"f\" + STRINT(i)) FWRITELN(h, \"data\") "
           "i = i + 1 WEND SHOW(h) END");
    // 32 handles at most: the others fail
    EXPECT_EQ(m.out, std::vector<std::string>{"-1"});
    // Every file the macro opened was closed at its end.
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(slurp(dir / "f31"), "data\r\n");
    EXPECT_FALSE(fs::exists(dir / "f32"));
    // a macro stopped while it waits (ALARM stands for any instruction that waits) also
    // leaves nothing open
    MacroRunner w(GetParam());
    // ALARM is replaced by a built-in that always suspends, so the macro stays waiting there.
    w.interp().builtins().set(Op::Alarm, [](BuiltinCall&) { return StepResult::Suspend; });
    w.interp().setMacroDirectory(dir.string());
    ASSERT_TRUE(w.start("h = FOPEN(4097, \"w.txt\") FWRITELN(h, \"kept\") ALARM END"));
    w.run(3);
    // The line reached the file while the macro was still waiting.
    EXPECT_EQ(slurp(dir / "w.txt"), "kept\r\n");
    w.interp().stop();
    // Stopping a waiting macro also closes its files.
    EXPECT_EQ(openDescriptors(), before);
}

TEST_P(Files, TimesAndAttributes) {
    spit(dir / "plain.txt", "x");
    spit(dir / ".hidden", "x");
    spit(dir / "ro.txt", "x");
    fs::create_directory(dir / "sub");
    ::chmod((dir / "ro.txt").c_str(), 0444);
    // 17 May 2020 10:20:31 local time: the directory keeps two-second steps
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 120 and 4 give May 2020.
    tm.tm_year = 120;
    tm.tm_mon = 4;
    tm.tm_mday = 17;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 31;
    // -1 lets mktime decide whether daylight saving applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "plain.txt").c_str(), times, 0), 0);
    // The time is kept in two-second steps, so 31 seconds rounds down to 30, one second less than
    // t.
    EXPECT_EQ(result("h = FOPEN(0, \"plain.txt\") SHOW(FILETIME(h)) END"), std::to_string(t - 1));
    // Plain file 0, directory 16, dot file 2, read-only file 1, missing name -1; "SUB" finds "sub"
    // whatever the case.
    EXPECT_EQ(result("SHOW(FILEATTRIBUTE(\"plain.txt\")) SHOW(FILEATTRIBUTE(\"SUB\")) "
                     "SHOW(FILEATTRIBUTE(\".hidden\")) SHOW(FILEATTRIBUTE(\"ro.txt\")) "
                     "SHOW(FILEATTRIBUTE(\"none\")) END"),
              "0 16 2 1 -1");
    // Setting 1 makes the file read-only and 0 clears it again through a name of any case; a
    // missing name or directory gives 2 and the value 16 gives 5.
    EXPECT_EQ(result("SHOW(SETFILEATTR(1, \"plain.txt\")) SHOW(FILEATTRIBUTE(\"plain.txt\")) "
                     "SHOW(SETFILEATTR(0, \"Plain.TXT\")) SHOW(FILEATTRIBUTE(\"plain.txt\")) "
                     "SHOW(SETFILEATTR(1, \"none\")) SHOW(SETFILEATTR(1, \"none\\x\")) "
                     "SHOW(SETFILEATTR(16, \"plain.txt\")) END"),
              "0 1 0 0 2 2 5");
    // Clearing the attribute gave the owner write permission back.
    EXPECT_NE(fs::status(dir / "plain.txt").permissions() & fs::perms::owner_write,
              fs::perms::none);
}

TEST_P(Files, DeleteRenameAndDirectories) {
    spit(dir / "a.txt", "A");
    spit(dir / "b.txt", "B");
    // A rename onto the existing b.txt is refused, a second rename of the moved a.txt finds
    // nothing, and deleting twice fails the second time.
    EXPECT_EQ(result("SHOW(RENAME(\"A.TXT\", \"b.txt\")) SHOW(RENAME(\"a.txt\", \"c.txt\")) "
                     "SHOW(RENAME(\"a.txt\", \"d.txt\")) SHOW(DELETEFILE(\"c.txt\")) "
                     "SHOW(DELETEFILE(\"c.txt\")) END"),
              "-1 0 -1 0 -1");
    EXPECT_EQ(slurp(dir / "b.txt"), "B"); // never replaced by a rename
    EXPECT_FALSE(fs::exists(dir / "c.txt"));
    // MKDIR refuses a name that exists in another case; CURDIR? shows the directory's own case,
    // "/Sub"; DELETEFILE refuses a directory and a second RMDIR fails.
    EXPECT_EQ(result("SHOW(MKDIR(\"Sub\")) SHOW(MKDIR(\"sub\")) SHOW(CHGDIR(\"SUB\")) "
                     "PRINT(RIGHT(CURDIR?, 4)) SHOW(CHGDIR(\"..\")) SHOW(CHGDIR(\"nowhere\")) "
                     "SHOW(DELETEFILE(\"sub\")) SHOW(RMDIR(\"sub\")) SHOW(RMDIR(\"sub\")) END"),
              "0 -1 0 /Sub 0 -1 -1 0 -1");
    // The macro's CHGDIR("..") left the process where the fixture put it.
    EXPECT_EQ(fs::current_path(), dir);
    // Drive C is accepted with or without the colon; any other letter or an empty name gives -1.
    EXPECT_EQ(result("SHOW(CHGDRIVE(\"c:\")) SHOW(CHGDRIVE(\"C\")) SHOW(CHGDRIVE(\"d\")) "
                     "SHOW(CHGDRIVE(\"\")) PRINT(CURDRIVE?) END"),
              "0 0 -1 -1 C");
    ::setenv("TELVORA_MACRO_TEST", "value 1", 1);
    ::unsetenv("TELVORA_MACRO_UNSET");
    // An unset variable reads as an empty string.
    EXPECT_EQ(result("PRINT(ENVIRON(\"TELVORA_MACRO_TEST\")) "
                     "SHOW(LEN(ENVIRON(\"TELVORA_MACRO_UNSET\"))) END"),
              "value 1 0");
    // a name with a directory part is used as it stands; "\" separates as "/" does
    fs::create_directory(dir / "Deep");
    spit(dir / "Deep" / "x.txt", "X");
    // The directory part "deep" and the name "X.TXT" are both found whatever their case.
    EXPECT_EQ(result("h = FOPEN(0, \"deep\\X.TXT\") PRINT(FREAD(h, 5)) END"), "X");
}

// With the files above, "*.TXT" and mask 0 finds a.txt and B.TXT; mask 18 adds the dot file and
// the directory d.txt; "?.*" with 16 finds the four one-letter names; names come in case-blind
// order.
TEST_P(Files, FindMatchesWildcardsAndTheAttributeMask) {
    for (const char* n : {"a.txt", "B.TXT", "c.dat", ".h.txt"})
        spit(dir / n, "x");
    fs::create_directory(dir / "d.txt");
    const std::string list = "f$ = FILEFIND(p$, m) WHILE(NULL(f$) == 0) PRINT(f$) f$ = FINDNEXT "
                             "WEND PRINT(\"/\") ";
    EXPECT_EQ(result("p$ = \"*.TXT\" m = 0 " + list + "p$ = \"*.txt\" m = 18 " + list +
                     "p$ = \"?.*\" m = 16 " + list + "p$ = \"none*\" m = 0 " + list + "END"),
              "a.txt B.TXT / .h.txt a.txt B.TXT d.txt / a.txt B.TXT c.dat d.txt / /");
    // FINDNEXT before any FILEFIND gives an empty name, as does a search inside the empty
    // directory d.txt; joined, these make "- ".
    EXPECT_EQ(result("PRINT(FINDNEXT) PRINT(\"-\") f$ = FILEFIND(\"D.TXT\\*.*\", 0) "
                     "PRINT(f$) END"),
              "- ");
}

TEST_P(Files, CopyKeepsTheTimeAndNeverLeavesAHalfCopy) {
    spit(dir / "src.bin", std::string(100000, 'q'));
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "src.bin").c_str(), times, 0), 0);
    spit(dir / "locked", "old");
    ::chmod((dir / "locked").c_str(), 0444);
    // A copy onto the read-only file, into a missing directory or from a missing name gives -1; a
    // copy of a file onto itself gives 1 and leaves it whole.
    EXPECT_EQ(result("SHOW(COPYFILE(\"SRC.BIN\", \"copy.bin\")) SHOW(COPYFILE(\"none\", \"x\")) "
                     "SHOW(COPYFILE(\"src.bin\", \"locked\")) SHOW(COPYFILE(\"src.bin\", "
                     "\"nodir\\x\")) SHOW(COPYFILE(\"src.bin\", \"src.bin\")) END"),
              "1 -1 -1 -1 1");
    EXPECT_EQ(slurp(dir / "copy.bin"), slurp(dir / "src.bin"));
    EXPECT_EQ(slurp(dir / "src.bin").size(), 100000u);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy.bin").c_str(), &st), 0);
    // The copy carries the source's modification time.
    EXPECT_EQ(st.st_mtime, 1500000000);
    EXPECT_EQ(slurp(dir / "locked"), "old");
    EXPECT_FALSE(fs::exists(dir / "x"));
    // No name holding ".tvcopy" is left in the directory after any copy, failed or done.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tvcopy"), std::string::npos);
}

// Long work goes in bounded steps across ticks, the macro waiting meanwhile.
TEST_P(Files, LargeCopyAndSearchRunAcrossTicks) {
    // Each byte depends on its position, so a piece copied to the wrong place changes the result.
    std::string big(4u << 20, 0);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    spit(dir / "big.bin", big);
    // Three thousand empty files give the search many names to step through.
    for (int i = 0; i < 3000; ++i)
        spit(dir / ("n" + std::to_string(i) + ".dat"), "");
    MacroRunner m(GetParam());
    m.interp().core().jobs().budget.pieces = 1; // 32 KB of a copy, 256 names per step
    const int ticks = run(m, "SHOW(COPYFILE(\"big.bin\", \"big2.bin\")) n = 0 "
                             "f$ = FILEFIND(\"N*.DAT\", 0) WHILE(NULL(f$) == 0) n = n + 1 "
                             "f$ = FINDNEXT WEND SHOW(n) END");
    EXPECT_EQ(m.out, (std::vector<std::string>{"1", "3000"}));
    // 4 MB in 32 KB pieces is 128 steps, and 3000 names at 256 a step is 12 steps; the bound of
    // 130 leaves some slack.
    EXPECT_GE(ticks, 120 + 10); // 128 pieces of the copy, 12 steps of the search
    EXPECT_TRUE(slurp(dir / "big2.bin") == big);
}

TEST_P(Files, ACopyStoppedWithItsMacroLeavesNothingAndTheNextMacroStartsAfresh) {
    spit(dir / "big.bin", std::string(2u << 20, 'b'));
    spit(dir / "target.bin", "before");
    MacroRunner m(GetParam());
    m.interp().core().jobs().budget.pieces = 1;
    m.interp().setMacroDirectory(dir.string());
    ASSERT_TRUE(m.start("r = COPYFILE(\"big.bin\", \"target.bin\") SHOW(r) END"));
    m.run();
    // Five ticks move the 2 MB copy only a few pieces, so it is still under way.
    for (int i = 0; i < 5; ++i)
        m.interp().onTick();
    EXPECT_TRUE(m.interp().running());
    EXPECT_FALSE(m.interp().executing()); // waiting on the copy
    // Stopping the macro abandons the copy part-way.
    m.interp().stop();
    // Further ticks show that no leftover copy work runs or writes.
    for (int i = 0; i < 100; ++i)
        m.interp().onTick();
    EXPECT_TRUE(m.out.empty());
    // The target keeps its old content; the part-written copy never replaced it.
    EXPECT_EQ(slurp(dir / "target.bin"), "before");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2); // no temporary file left
    // the same interpreter runs the next macro's copy from its start
    m.interp().core().jobs().budget.pieces = 1 << 20;
    run(m, "SHOW(COPYFILE(\"big.bin\", \"target.bin\")) END");
    EXPECT_EQ(m.out, std::vector<std::string>{"1"});
    // The full 2 MB arrived, so the new copy did not resume the abandoned one's position.
    EXPECT_EQ(fs::file_size(dir / "target.bin"), 2u << 20);
}

} // namespace
