// DOS names on Linux: wildcards, extensions, 8.3, date words, case-insensitive lookup.
#include "platform/dos_names.h"
#include "support/time_zone.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace telvora::platform;
namespace fs = std::filesystem;

namespace {

TEST(Wildcards, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // DOS rules, unlike shell globbing: "*.*" also matches names without a dot, a trailing "."
    // matches only names without an extension, and letter case is ignored.
    const Case cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true}, // DOS: *.* matches no dot too
        {"*.*", "a.b.c", true},
        {"*", "anything.tsf", true},
        {"*.TSF", "x.tsf", true},
        {"*.tsf", "X.TSF", true},
        {"*.TSF", "x.tsf.bak", false},
        {"*.TSF", "xtsf", false},
        {"*.TSF", "my.session.tsf", true},
        {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},
        {"A?.TXT", "A.TXT", true}, // ? may be nothing at a dot
        {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "ABC.TXT", false},
        {"FILE?", "FILE", true},
        {"FILE?", "FILE1", true},
        {"?", ".", false},
        {"DATA.*", "data", true},
        {"DATA.*", "DATA.1", true},
        {"DATA.*", "DATAX", false},
        {"*.", "NOEXT", true},
        {"*.", "HAS.EXT", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// 200 stars before an "x" that never comes is a case where naive backtracking takes a very long
// time; the test expects a plain false without that cost.
TEST(Wildcards, ManyStarsStayCheap) {
    std::string pattern(200, '*');
    pattern += 'x';
    EXPECT_FALSE(wildcardMatch(pattern, std::string(1000, 'a')));
    // Even "*" must fail here, because the 5000-character name is longer than wildcardMatch
    // accepts.
    EXPECT_FALSE(wildcardMatch("*", std::string(5000, 'a'))); // over the length bound
}

TEST(DosNames, ExtensionsIgnoreCase) {
    // Only the last path part counts, after either "/" or "\": the dot in "dir.d" is never taken
    // for an extension, and the extension keeps its typed case.
    EXPECT_EQ(extensionOf("dir.d/file.TsF"), "TsF");
    EXPECT_EQ(extensionOf("dir.d\\noext"), "");
    EXPECT_TRUE(hasExtension("SESSION.TSF", "tsf"));
    EXPECT_TRUE(hasExtension("session.tsf", ".TSF"));
    EXPECT_FALSE(hasExtension("session.tsfx", "tsf"));
    // A name that is only the extension, with no dot before it, has no extension.
    EXPECT_FALSE(hasExtension("tsf", "tsf"));
}

TEST(DosNames, EightDotThree) {
    // Bytes at 0x80 and above count as valid name characters, and so do the listed punctuation
    // marks; a single character is a valid name.
    for (const char* ok : {"A", "TELVORA.TSF", "12345678.123", "F$%'-_@~.`!(", "a.b",
                           "M\x9a"
                           "NCHEN.\x80\xff"})
        EXPECT_TRUE(isValid83(ok)) << ok;
    // Rejected: empty name, empty base, base over 8, extension over 3, a trailing dot, more than
    // one dot, blanks, "+", wildcards and path separators.
    for (const char* bad : {"", ".TSF", "123456789", "A.1234", "A.", "A B.TXT", "A.B.C", "A+B",
                            "A*.TXT", "A?.TXT", "A/B"})
        EXPECT_FALSE(isValid83(bad)) << bad;
}

class DosTime : public ::testing::Test {
protected:
    // Every test of this fixture runs with the local time zone set to UTC, so the DOS words do not
    // depend on the machine's zone.
    telvora::test::ScopedTimeZone utc_{"UTC"};
};

TEST_F(DosTime, WordsBothWays) {
    struct Case {
        std::time_t t;
        std::uint16_t date, time;
    };
    const Case cases[] = {
        {1797089444, 0x5D8C, 0x7BD6}, // 2026-12-12 15:30:44
        {315532800, 0x0021, 0x0000},  // 1980-01-01 00:00:00
        {951868798, 0x285D, 0xBF7D},  // 2000-02-29 23:59:58
    };
    // Each row is checked in both directions: the time becomes the two words, and the two words
    // give back the same time.
    for (const auto& c : cases) {
        DosDateTime d = toDosDateTime(c.t);
        EXPECT_EQ(d.date, c.date) << c.t;
        EXPECT_EQ(d.time, c.time) << c.t;
        EXPECT_EQ(fromDosDateTime({c.date, c.time}), c.t);
    }
    // The seconds field stores seconds halved, so 44 and 45 seconds give the same word.
    EXPECT_EQ(toDosDateTime(1797089445).time, 0x7BD6); // odd seconds round down
}

TEST_F(DosTime, OutOfRange) {
    // Times before 1980 cannot be stored, and the conversion gives 1980-01-01 instead of failing.
    EXPECT_EQ(toDosDateTime(0).date, 0x0021);                        // 1970 -> 1980-01-01
    EXPECT_FALSE(fromDosDateTime({0x0000, 0}));                      // month 0
    // The date word is built as year << 9, month << 5 and day, which the comments beside these
    // lines name; fromDosDateTime must reject each impossible field rather than carry it over into
    // the next month or day.
    EXPECT_FALSE(fromDosDateTime({(46 << 9) | (13 << 5) | 1, 0}));   // month 13
    EXPECT_FALSE(fromDosDateTime({(46 << 9) | (2 << 5) | 30, 0}));   // 30 February
    EXPECT_FALSE(fromDosDateTime({0x5D8C, (24 << 11)}));             // hour 24
    EXPECT_FALSE(fromDosDateTime({0x5D8C, (23 << 11) | (60 << 5)})); // minute 60
    // The low time field holds seconds halved, so 30 stands for 60 seconds and is out of range.
    EXPECT_FALSE(fromDosDateTime({0x5D8C, 30}));                     // second 60
}

class DirFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/telvora-dos-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // "Sub Dir" contains a blank and both names use mixed case, so the lookups below have to
        // find them while ignoring case.
        fs::create_directories(dir_ + "/Download/Sub Dir");
        touch(dir_ + "/Download/Report.TXT");
        touch(dir_ + "/Download/Sub Dir/Deep.Bin");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Creates an empty file without writing anything to it.
    static void touch(const std::string& p) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0644)); }
    std::string dir_;
};

TEST_F(DirFixture, FindsNamesWhateverTheirCase) {
    // The result is the name as it is stored on disk, whatever case was typed.
    EXPECT_EQ(findInDirectory(dir_ + "/Download", "REPORT.txt"), "Report.TXT");
    EXPECT_EQ(findInDirectory(dir_ + "/Download", "Report.TXT"), "Report.TXT");
    EXPECT_FALSE(findInDirectory(dir_ + "/Download", "missing.txt"));
    // Only names directly inside the directory are matched, so a name with path parts is never
    // followed.
    EXPECT_FALSE(findInDirectory(dir_ + "/Download", "../Download"));
}

TEST_F(DirFixture, ResolvesTypedPaths) {
    // Backslashes become slashes, and each directory that exists gets its real on-disk case.
    EXPECT_EQ(resolvePath(dir_ + "\\DOWNLOAD\\sub dir\\DEEP.BIN"),
              dir_ + "/Download/Sub Dir/Deep.Bin");
    // A new file keeps its typed case; the existing directories get their real case.
    EXPECT_EQ(resolvePath(dir_ + "/download/NewFile.Txt"), dir_ + "/Download/NewFile.Txt");
    // When a directory is missing, it and everything after it keep their typed case.
    EXPECT_EQ(resolvePath(dir_ + "/nodir/X/y"), dir_ + "/nodir/X/y");
}

TEST(DosPaths, Normalize) {
    struct Case {
        const char* typed;
        const char* path;
    };
    // Backslashes become slashes, repeated separators and "." parts are dropped, a trailing slash
    // is removed, and ".." is kept as it stands.
    const Case cases[] = {
        {"\\home\\me\\TELVORA\\sess.tsf", "/home/me/TELVORA/sess.tsf"},
        {"a//b\\\\c/", "a/b/c"},
        {"./a/./b", "a/b"},
        {"../up", "../up"},
        {"/", "/"},
        {".", "."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizePath(c.typed), c.path) << c.typed;
    std::string longPath;
    for (int i = 0; i < 40; ++i)
        longPath += "\\a long directory name";
    // Each of the 40 parts is 22 characters long, a backslash and 21 letters, so the path is 880
    // characters; normalizing only swaps separators, so the length must stay 880.
    EXPECT_EQ(normalizePath(longPath).size(), longPath.size()); // no 64-character limit
}

} // namespace
