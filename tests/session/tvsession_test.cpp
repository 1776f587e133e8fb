// The tvsession program, run for real.
#include "hex_fixture.h"
#include "run_program.h"
#include "session/session_fields.h"
#include "session/session_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace telvora::session;
using telvora::test::ReadBytes;
using telvora::test::TempDir;

namespace {

// dir is declared before file, so members initialise in that order and the directory exists before
// dir.file builds the path.
class Tvsession : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = dir.file("s.tsf");

    telvora::test::ProgramResult run(std::vector<std::string> args) {
        // Runs the built program with the test's temp directory passed as the third argument,
        // alongside the program path and arguments.
        return telvora::test::RunProgram(TELVORA_BINARY_DIR "/tools/tvsession/tvsession", args,
                                         dir.path());
    }
    std::vector<std::uint8_t> golden() {
        return telvora::test::LoadHexFixture(telvora::test::SessionFixture("default.tsf.hex"));
    }
    // Looks for "\nname=", so callers prepend "\n" to let the first line match as well. For
    // "\nx=5\n" and name "x": at is 0, start is 0+1+2 = 3, and the result is "5". A missing name
    // gives "<missing>".
    std::string line(const std::string& out, const std::string& name) {
        const auto at = out.find("\n" + name + "=");
        if (at == std::string::npos) return "<missing>";
        const auto start = at + name.size() + 2;
        return out.substr(start, out.find('\n', start) - start);
    }
};

} // namespace

// A second "new" without --force must fail with status 1 and leave the edited file byte for byte
// as it was; --force writes the default image again.
TEST_F(Tvsession, NewWritesTheDefaultRecordAndKeepsAnExistingFile) {
    ASSERT_EQ(run({"new", file}).status, 0);
    EXPECT_EQ(ReadBytes(file), golden());
    ASSERT_EQ(run({"set", file, "emulation=4"}).status, 0);
    const auto changed = ReadBytes(file);
    const auto again = run({"new", file});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists"), std::string::npos);
    EXPECT_EQ(ReadBytes(file), changed);
    EXPECT_EQ(run({"--force", "new", file}).status, 0);
    EXPECT_EQ(ReadBytes(file), golden());
}

TEST_F(Tvsession, ShowPrintsEveryFieldAndHidesSecrets) {
    ASSERT_EQ(run({"new", file}).status, 0);
    ASSERT_EQ(run({"set", file, "logonPassword=hunter2", "notes=caf\\xE9 \\\\ x"}).status, 0);
    const auto shown = run({"show", file});
    ASSERT_EQ(shown.status, 0);
    // One output line per field in the table, so a field left out or printed twice changes the
    // count.
    EXPECT_EQ(static_cast<std::size_t>(std::count(shown.out.begin(), shown.out.end(), '\n')),
              SessionFields().size());
    const std::string out = "\n" + shown.out;
    // The escaped notes text is shown in the same escaped form it was set with.
    EXPECT_EQ(line(out, "notes"), "caf\\xE9 \\\\ x");
    EXPECT_EQ(line(out, "logonPassword"), "***");
    EXPECT_EQ(line(out, "baudIndex"), "3,3,3,3");
    EXPECT_EQ(line(out, "fkeys[1][0].label"), "Ctl F2");
    EXPECT_EQ(out.find("hunter2"), std::string::npos);
    EXPECT_EQ(line("\n" + run({"show", "--show-secrets", file}).out, "logonPassword"), "hunter2");
}

TEST_F(Tvsession, BadInputExitsNonZeroAndLeavesTheFileAlone) {
    ASSERT_EQ(run({"new", file}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"set", file, "emulation=4", "protocol=8"}, 2, "protocol: 8 is outside 0..7"},
        {{"set", file, "nosuch=1"}, 2, "no field \"nosuch\""},
        {{"set", file, "baudIndex=1,2"}, 2, "baudIndex: needs 4"},
        {{"set", file, "fontFace=ABCDEFGHIJK"}, 2, "fontFace: at most 10"},
        {{"set", file, "tabWidth=0"}, 2, "tabWidth: 0 is outside 1..132"},
        {{"set", file, "phoneEntryCount=3"}, 2, "phoneEntryCount is changed by"},
        {{"show", dir.file("none.tsf")}, 1, "none.tsf: No such file or directory"},
        {{"frob", file}, 2, "unknown command"},
        {{"--bogus"}, 2, "unknown option"},
        {{}, 2, "no command"},
        {{"protect", file, "twelve chars"}, 2, "1 to 11 characters"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(file), golden()) << c.message;
    }
    // A 100-byte file is shorter than a record and must be rejected by show.
    telvora::test::WriteBytes(dir.file("short.tsf"), std::vector<std::uint8_t>(100, 0));
    EXPECT_NE(run({"show", dir.file("short.tsf")}).err.find("not a session file"),
              std::string::npos);
}

TEST_F(Tvsession, ProtectAndUnprotect) {
    ASSERT_EQ(run({"new", file}).status, 0);
    ASSERT_EQ(run({"protect", file, "abc"}).status, 0);
    const auto bytes = ReadBytes(file);
    // Protecting rewrites bytes 51 to 56 with these exact values.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 51, bytes.begin() + 57),
              (std::vector<std::uint8_t>{0x47, 0x63, 0x09, 0x03, 0x6A, 0x03}));

    // Once protected, show needs the password, and protecting again is refused.
    EXPECT_EQ(run({"show", file}).status, 1);
    EXPECT_EQ(run({"protect", file, "xyz", "--password", "abc"}).status, 1);
    const auto wrong = run({"unprotect", file, "cab"});
    EXPECT_EQ(wrong.status, 1);
    // The rejected password must not appear in the error text.
    EXPECT_EQ(wrong.err.find("cab"), std::string::npos);
    EXPECT_EQ(ReadBytes(file), bytes);

    // Setting with the right password succeeds, but here the bytes on disk come out identical to
    // the protected image.
    ASSERT_EQ(run({"set", "--password=abc", file, "emulation=1"}).status, 0);
    EXPECT_EQ(ReadBytes(file), bytes); // still protected, same content
    // Unprotecting with the right password gives back the exact default image.
    ASSERT_EQ(run({"unprotect", file, "abc"}).status, 0);
    EXPECT_EQ(ReadBytes(file), golden());
}

// The file is written through the library with one phone entry after the record; set must carry
// that entry through, so the size stays one record plus one entry and show still lists it with a
// count of 1.
TEST_F(Tvsession, SetKeepsThePhoneEntries) {
    SessionRecord r;
    r.sessionType = kPhoneSession;
    const std::vector<PhoneEntry> entries{PhoneEntry::Make("Acme", "Ann", "555")};
    ASSERT_TRUE(WriteSessionFile(file, r, entries, nullptr).ok());
    ASSERT_EQ(run({"set", file, "dialNumber=123"}).status, 0);
    EXPECT_EQ(ReadBytes(file).size(), kSessionRecordSize + kPhoneEntrySize);
    const std::string out = "\n" + run({"show", file}).out;
    EXPECT_EQ(line(out, "phoneEntry[0].name"), "Ann");
    EXPECT_EQ(line(out, "phoneEntryCount"), "1");
}

TEST_F(Tvsession, HelpAndVersion) {
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind(prefix, 0) == 0 checks that the output starts with the prefix.
    EXPECT_EQ(help.out.rfind("Usage: tvsession", 0), 0u);
    const auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tvsession ", 0), 0u);
}
