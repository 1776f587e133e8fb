// The program-driving built-ins from macro source over a program of plain records: the
// session accessors and their refusals, globals kept over CHAIN(, the variable save file,
// SEND( waiting for its output to leave, and the fixed texts.
#include "comm/port_config.h"
#include "fake_program.h"
#include "macro/program_builtins.h"
#include "macro/session_index.h"
#include "macro/var_save_file.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::test {
namespace {

using macro::compileMacro;

// Traced from the output: index 34 reads 1 once set, and so does 69; 58 reads back 3, then 2;
// GETSESSSTR(50) gives the modem name, "US Robotic 1200" for type 14 and "Hayes 2400" once index 7
// is set; index 4 keeps 9, while 7 and 99 read 0 at the end.
TEST(SessionAccessors, ReadAndWriteByIndex) {
    ProgramRunner r;
    r.program.record.termFlags = session::kNonDestructBackspace;
    r.program.record.modemType = 14;
    EXPECT_EQ(
        r.result("PUTSESSINT(34, 1) SHOW(GETSESSINT(34)) SHOW(GETSESSINT(69)) "
                 "PUTSESSINT(58, 3) SHOW(GETSESSINT(58)) PUTSESSINT(58, 2) SHOW(GETSESSINT(58)) "
                 "PRINT(GETSESSSTR(50)) "
                 "PUTSESSINT(7, 7) PRINT(GETSESSSTR(50)) PUTSESSINT(4, 9) SHOW(GETSESSINT(4)) "
                 "PUTSESSINT(44, 3) SHOW(GETSESSINT(7)) SHOW(GETSESSINT(99)) END"),
        "1 1 3 2 US Robotic 1200 Hayes 2400 9 0 0");
    // The write to index 34 added kLocalEcho and kept the flag that was already set.
    EXPECT_EQ(r.program.record.termFlags, session::kLocalEcho | session::kNonDestructBackspace);
    EXPECT_EQ(r.program.record.resultCodes[2], 3);
    EXPECT_EQ(r.program.record.baudIndex[0], 9);
    EXPECT_EQ(comm::ClassifyHandshake(r.program.record.portSettings[0]), comm::Handshake::Software);
}

// Each index and value pair lies outside what that index takes; the whole record and two
// program-wide settings must be as they were before the run.
TEST(SessionAccessors, OutOfRangeValuesAreRefusedAndNeverStored) {
    struct Case {
        int index, value;
    } cases[] = {{2, 4},    {2, -1}, {4, 10}, {32, 0}, {32, 133}, {54, 9},
                 {55, 3},   {56, 5}, {58, 4}, {5, 6},  {0, 3},    {34, 2},
                 {59, 256}, {62, 5}, {65, 4}, {66, 2}, {22, 256}, {9, 40000}};
    for (const Case& c : cases) {
        ProgramRunner r;
        // Copies taken before the run, compared with operator== afterwards.
        const session::SessionRecord before = r.program.record;
        const macro::ProgramWideSettings settingsBefore = r.program.settings;
        const std::string src =
            "PUTSESSINT(" + std::to_string(c.index) + ", " + std::to_string(c.value) + ") END";
        r.result(src);
        EXPECT_TRUE(r.program.record == before) << src;
        EXPECT_EQ(r.program.settings.protocolTiming, settingsBefore.protocolTiming) << src;
        EXPECT_EQ(r.program.settings.backupFiles, settingsBefore.backupFiles) << src;
    }
}

TEST(SessionAccessors, Strings) {
    ProgramRunner r;
    // GETSESSSTR(13) lists 32 comma-separated values, the fourth of them the 1 set here.
    r.program.record.displayFilter[3] = 1;
    const std::string filter = r.result("PRINT(GETSESSSTR(13)) END");
    EXPECT_EQ(std::count(filter.begin(), filter.end(), ',') + 1, 32);
    EXPECT_EQ(filter.substr(0, 8), "0,0,0,1,");
    // Index 22 keeps only 8 characters, "ATDTLONG"; index 31 keeps the text as given; index 32
    // reads back "0,F3,"; the write of "x" to index 50 leaves the modem name as it was.
    EXPECT_EQ(
        r.result("PUTSESSSTR(2, \"555-1234\") PRINT(GETSESSSTR(2)) "
                 "PUTSESSSTR(22, \"ATDTLONGERTHANEIGHT\") PRINT(GETSESSSTR(22)) "
                 "PUTSESSSTR(31, \"1,Login,LOGIN.TMC,x\") PRINT(GETSESSSTR(31)) "
                 "PUTSESSSTR(32, \"0,ElevenChars,cmd\") PRINT(GETSESSSTR(32)) "
                 "PUTSESSSTR(10, \"1,0\") PUTSESSSTR(25, \"/opt/help\") PRINT(GETSESSSTR(25)) "
                 "PUTSESSSTR(50, \"x\") PRINT(GETSESSSTR(50)) END"),
        "555-1234 ATDTLONG 1,Login,LOGIN.TMC,x 0,F3, /opt/help Hayes 2400");
    EXPECT_EQ(r.program.record.captureFilter[32], 1); // the short list was refused whole
    // Model 0 is "-Custom-", 21 is the last named, and 22 gives an empty name.
    EXPECT_EQ(macro::modemModelName(0), "-Custom-");
    EXPECT_EQ(macro::modemModelName(21), "VenTel HC-24");
    EXPECT_EQ(macro::modemModelName(22), "");
}

TEST(SessionAccessors, WithoutAProgramReadNothing) {
    MacroRunner r;
    // Without a program, GETSESSINT gives 0, GETSESSSTR an empty string and ONLINE? 3; the empty
    // string makes the double space.
    EXPECT_EQ(r.result("SHOW(GETSESSINT(2)) PRINT(GETSESSSTR(0)) PUTSESSINT(2, 1) "
                       "SEND(\"x\") SHOW(ONLINE?) END"),
              "0  3");
}

TEST(Globals, KeptFromMacroToMacroAndOverChain) {
    auto dir = testDir("globals_chain");
    ASSERT_EQ(macro::writeTmcFile((dir / "b.tmc").string(),
                                  compileMacro("SHOW(GETGLOBALINT(7)) PRINT(GETGLOBALSTR(1)) "
                                               "PUTGLOBALINT(0, 42) END")
                                      .macro),
              macro::WriteError::None);
    ProgramRunner r;
    r.interp().setMacroDirectory(dir.string());
    // Integer index 8 and string index 2 read back 0 and empty straight after being written, while
    // integer 7 and string 1 survive the CHAIN to b.tmc.
    EXPECT_EQ(r.result("PUTGLOBALINT(7, -5) PUTGLOBALSTR(1, \"kept\") PUTGLOBALINT(8, 1) "
                       "PUTGLOBALSTR(2, \"no\") SHOW(GETGLOBALINT(8)) PRINT(GETGLOBALSTR(2)) "
                       "CHAIN(\"b.tmc\") END"),
              "0  -5 kept");
    // The 42 that b.tmc stored is still there for the next macro on the same runner.
    EXPECT_EQ(r.result("SHOW(GETGLOBALINT(0)) END"), "42");
}

// Each test gets a directory named after itself, with the save file inside it.
struct VarSave : testing::Test {
    std::filesystem::path dir =
        testDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "TVM1.tmp").string();
};

TEST_F(VarSave, SaveChainRestoreKeepsVariables) {
    ASSERT_EQ(macro::writeTmcFile((dir / "other.tmc").string(),
                                  compileMacro("y = 9 s$ = \"other\" CHAINRETURN END").macro),
              macro::WriteError::None);
    ASSERT_EQ(macro::writeTmcFile(
                  (dir / "main.tmc").string(),
                  compileMacro("x = 5 s$ = \"hello\" SAVEVARS CHAIN(\"other.tmc\") SHOW(x) "
                               "RESTOREVARS SHOW(x) PRINT(s$) PRINT(s$ + \"!\") END")
                      .macro),
              macro::WriteError::None);
    ProgramRunner r;
    r.interp().program().setVarSavePath(path);
    ASSERT_TRUE(r.interp().start("main.tmc", dir.string()));
    r.run();
    // x reads 0 after the chain, so plain variables are not kept across it; RESTOREVARS brings
    // back 5 and "hello", and the string joins with others as before.
    EXPECT_EQ(r.out, (std::vector<std::string>{"0", "5", "hello", "hello!"}));
    EXPECT_TRUE(r.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(path)); // read back once, then gone
}

TEST_F(VarSave, FileIsPrivateAndNoLinkIsFollowed) {
    std::int32_t ints[3] = {1, -2, 3};
    char store[256] = "abc";
    ASSERT_EQ(macro::saveVars(path, ints, store), macro::VarSaveError::None);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The save file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // a link planted where the file goes is replaced, never written through
    const auto victim = dir / "victim";
    std::ofstream(victim) << "precious";
    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    // Saving over the planted link replaces the link itself; the target keeps its text.
    ASSERT_EQ(macro::saveVars(path, ints, store), macro::VarSaveError::None);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    std::int32_t back[3] = {};
    // A restore meets a link where the file should be and gives CannotOpen.
    EXPECT_EQ(macro::restoreVars(path, back, store), macro::VarSaveError::CannotOpen);
}

TEST_F(VarSave, HostileFilesAreRefusedAndCellsEndedOnRestore) {
    std::int32_t ints[2] = {7, 8};
    std::vector<char> store(512, 'z'); // no NUL anywhere
    const auto bytes = macro::encodeVarSave(ints, store);
    // The header is "TVMV", the integer count 2 as four little-endian bytes, then the store size
    // 512 as 0, 2, 0, 0.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
              (std::vector<std::uint8_t>{'T', 'V', 'M', 'V', 2, 0, 0, 0, 0, 2, 0, 0}));
    std::int32_t back[2] = {};
    std::vector<char> into(512, 0);
    EXPECT_EQ(macro::decodeVarSave(bytes, back, into), macro::VarSaveError::None);
    EXPECT_EQ(back[1], 8);
    // One byte short of a complete save.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
    auto bigger = bytes;
    bigger[9] = 3; // a store size that is not this macro's
    // A cut file, a wrong store size and a bare two-byte header all give ShortRead and leave keep
    // untouched.
    for (const auto& bad : {cut, bigger, std::vector<std::uint8_t>{'T', 'V'}}) {
        std::int32_t keep[2] = {1, 1};
        EXPECT_EQ(macro::decodeVarSave(bad, keep, into), macro::VarSaveError::ShortRead);
        EXPECT_EQ(keep[0], 1);
    }
    // a cell read back full, without its NUL, is ended at 255 characters
    ProgramRunner r;
    r.interp().program().setVarSavePath(path);
    EXPECT_EQ(r.result("s$ = \"a\" SAVEVARS END"), "");
    std::vector<char> file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    // At least the 12-byte header and one 256-byte cell.
    ASSERT_GE(file.size(), 12u + 256u);
    // The last 256 bytes become 'q', so that cell has no NUL.
    std::fill(file.end() - 256, file.end(), 'q');
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
    // The full cell is read back as 255 characters.
    EXPECT_EQ(r.result("s$ = \"\" RESTOREVARS SHOW(LEN(s$)) RESTOREVARS END"), "255");
    // The first RESTOREVARS removed the file, so the second one gives message 1503.
    EXPECT_EQ(r.messages(), std::vector<int>{1503}); // the second finds the file gone
}

TEST(Send, WaitsSuspendedWhileOutputIsHeldAndGoesOnWhenItLeaves) {
    ProgramRunner r;
    r.program.held = true;
    ASSERT_TRUE(r.start("SEND(\"AT^M\") SHOW(1) SEND(\"x\") END"));
    r.run();
    // The first SEND wrote "AT" and, for "^M", a carriage return, then waits while output is held.
    EXPECT_EQ(r.program.sent, "AT\r");
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(r.interp().executing()); // suspended, not spinning
    // A tick while output is still held does not let the macro go on.
    r.interp().onTick();
    r.run();
    EXPECT_TRUE(r.out.empty()); // still held
    r.program.held = false;
    r.program.waiting = 0; // XON: the port takes it
    r.interp().onTick();
    r.run();
    EXPECT_EQ(r.out, std::vector<std::string>{"1"});
    EXPECT_EQ(r.program.sent, "AT\rx");
    // Once held is cleared and nothing is waiting, the next tick lets the macro finish: it shows 1
    // and sends "x".
    EXPECT_FALSE(r.interp().running());
}

TEST(Send, NothingWithoutASession) {
    ProgramRunner r;
    r.program.started = false;
    // With no session SEND writes nothing, ONLINE? gives 3 and XFER? 0.
    EXPECT_EQ(r.result("SEND(\"x\") SHOW(ONLINE?) SHOW(XFER?) END"), "3 0");
    EXPECT_TRUE(r.program.sent.empty());
}

TEST(FixedTexts, VersionsStatusLineAndNoOps) {
    ProgramRunner r;
    // The version texts are fixed; STATUSLINE? reads back the text just set; NEXTLINE, COPYCAPT
    // and COPYTXT print nothing and let the macro go on to SHOW(1).
    EXPECT_EQ(r.result("PRINT(TELVORAVER?) PRINT(WINVER?) PRINT(DOSVER?) STATUSLINE(\"hi\") "
                       "PRINT(STATUSLINE?) s$ = NEXTLINE COPYCAPT COPYTXT "
                       "SHOW(1) END"),
              "Beta1.9 3.00,E 5.0 hi 1");
}

} // namespace
} // namespace telvora::test
