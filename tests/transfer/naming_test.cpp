// Received-file names: reduction to a safe base name, backup and renaming rules, and the
// download sink creating files only inside its directory.
#include "temp_dir.h"
#include "transfer/file_naming.h"
#include "transfer/receive_sink.h"

#include <gtest/gtest.h>

using namespace telvora::transfer;
using telvora::test::readFile;
using telvora::test::TempDir;
using telvora::test::writeFile;

// Each row checks one kind of reduction: both slash and backslash separators, a drive prefix
// before a colon, names that reduce to nothing giving NONAME, and control bytes dropped while the
// printable bytes around them stay.
TEST(ReceivedNames, ReducedToASafeBaseName) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"foo.txt", "foo.txt"},
        {"../../etc/passwd", "passwd"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"C:COMMAND.COM", "COMMAND.COM"},
        {"..", "NONAME"},
        {".", "NONAME"},
        {"dir/", "NONAME"},
        {"", "NONAME"},
        {"a\x1b[2Jb\r\n.txt", "a[2Jb.txt"},
        {"x/..", "NONAME"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeBaseName(c.in), c.out) << c.in;
    // 1000 bytes are cut to exactly kMaxReceivedName.
    EXPECT_EQ(safeBaseName(std::string(1000, 'a')).size(), kMaxReceivedName);
    // A cut never leaves half of a UTF-8 character.
    std::string accents;
    // 100 two-byte characters make 200 bytes, so an even size after the cut means no character was
    // split.
    for (int i = 0; i < 100; ++i)
        accents += "\xc3\xa9";
    const std::string cut = safeBaseName(accents);
    EXPECT_LE(cut.size(), kMaxReceivedName);
    EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(ReceivedNames, BackupShortAndNumberedNames) {
    // The expected value shows the first character replaced by $, with the rest kept.
    EXPECT_EQ(backupName("FOO.TXT"), "$OO.TXT");
    EXPECT_EQ(shortSafeName("my file.text"), "myfilet.ext");
    EXPECT_EQ(shortSafeName("a b"), "ab");
    // The punctuation in this row is kept, eight characters before the dot and three after, and
    // the rest is dropped.
    EXPECT_EQ(shortSafeName("$%'-@{}~`!#()&xyz"), "$%'-@{}~.`!#");
    EXPECT_EQ(shortSafeName("\x01\x02"), "NONAME");
    EXPECT_EQ(numberedName("FOO.TXT", 1), "FOO1.TXT");
    EXPECT_EQ(numberedName("FOO.TXT", 9), "FOO9.TXT");
    EXPECT_EQ(numberedName("ABCDEFGH.TXT", 2), "ABCDEFG2.TXT");
    EXPECT_EQ(numberedName("NODOT", 3), "NODOT3");
    // Only the digits 1 to 9 are tried; a full eight-character base loses its last character to
    // the digit, as ABCDEFGH becomes ABCDEFG2.
    EXPECT_EQ(numberedName("FOO.TXT", 10), std::nullopt);
}

namespace {
// The span points into s's own storage, so it is valid only while s lives unchanged.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
FileSink::Opened receive(DownloadSink& sink, const std::string& name, const std::string& data) {
    auto o = sink.open({{name, data.size(), 0, 0}, false, std::nullopt});
    // Only a Created outcome writes and closes; any other outcome returns with nothing written.
    if (o.outcome == FileSink::Outcome::Created) {
        sink.write(bytes(data));
        sink.close(data.size(), 0);
    }
    return o;
}
} // namespace

TEST(DownloadSink, BackupKeepsTheOldFileAndRenamesTheNewOne) {
    TempDir dir;
    writeFile(dir / "FOO.TXT", "old");
    // true turns on backup: a clash gives the new file the backup name and leaves the old file as
    // it was.
    DownloadSink backup(dir.path(), true);
    auto o = receive(backup, "FOO.TXT", "new");
    EXPECT_EQ(o.name, "$OO.TXT");
    EXPECT_TRUE(o.renamed);
    EXPECT_EQ(readFile(dir / "FOO.TXT"), "old");
    EXPECT_EQ(readFile(dir / "$OO.TXT"), "new");

    // Without backup, the same name overwrites the existing file in place, and renamed stays
    // false.
    DownloadSink plain(dir.path(), false);
    o = receive(plain, "FOO.TXT", "newer");
    EXPECT_EQ(o.name, "FOO.TXT");
    EXPECT_FALSE(o.renamed);
    EXPECT_EQ(readFile(dir / "FOO.TXT"), "newer");
}

TEST(DownloadSink, NothingIsWrittenOutsideTheDirectory) {
    TempDir outer;
    std::filesystem::create_directory(outer / "dl");
    DownloadSink sink(outer / "dl", false);
    auto o = receive(sink, "../escape.txt", "x");
    EXPECT_EQ(o.name, "escape.txt");
    // renamed is true because the reduction changed the name.
    EXPECT_TRUE(o.renamed);
    EXPECT_FALSE(std::filesystem::exists(outer / "escape.txt"));
    EXPECT_EQ(readFile(outer / "dl" / "escape.txt"), "x");

    // A link planted in the directory is not followed: the new file gets another name.
    writeFile(outer / "target", "keep");
    // The link sits in the download directory and points outside it.
    std::filesystem::create_symlink(outer / "target", outer / "dl" / "link.txt");
    o = receive(sink, "link.txt", "evil");
    EXPECT_EQ(readFile(outer / "target"), "keep");
    EXPECT_NE(o.name, "link.txt");
    EXPECT_EQ(readFile(outer / "dl" / o.name), "evil");

    // No name at all still lands inside.
    o = receive(sink, "..", "y");
    EXPECT_EQ(o.name, "NONAME");
}

TEST(DownloadSink, NumberedNamesWhenTheShortNameIsTaken) {
    TempDir dir;
    // A directory blocks the name; the short name is the same, so numbers follow.
    std::filesystem::create_directory(dir / "DATA.BIN");
    DownloadSink sink(dir.path(), false);
    auto o = receive(sink, "DATA.BIN", "1");
    EXPECT_EQ(o.name, "DATA1.BIN");
    for (int d = 2; d <= 9; ++d)
        std::filesystem::create_directory(dir / ("DATA" + std::to_string(d) + ".BIN"));
    // DATA1.BIN through DATA9.BIN are all taken and numberedName gives up at 10, so open fails.
    o = receive(sink, "DATA.BIN", "2"); // DATA1.BIN exists now as a file: still blocked
    EXPECT_EQ(o.outcome, FileSink::Outcome::Failed);
}

TEST(DownloadSink, ResumeAndAlreadyCompleteChecks) {
    TempDir dir;
    writeFile(dir / "part.bin", "abc");
    // The file's time matches the announced time, which lets the transfer resume at offset 3, the
    // existing length.
    ASSERT_TRUE(setFileMtime(dir / "part.bin", 1600000000));
    DownloadSink sink(dir.path(), false);
    auto o = sink.open({{"part.bin", 6, 1600000000, 0}, true, std::nullopt});
    EXPECT_EQ(o.outcome, FileSink::Outcome::Resumed);
    EXPECT_EQ(o.offset, 3u);
    sink.write(bytes("def"));
    sink.close(std::nullopt, 1600000000);
    EXPECT_EQ(readFile(dir / "part.bin"), "abcdef");
    o = sink.open({{"part.bin", 6, 1600000000, 0}, true, std::nullopt});
    EXPECT_EQ(o.outcome, FileSink::Outcome::AlreadyComplete);
    // A different announced time makes this a different file: it is created anew, and
    // existingLength reports the old 6 bytes.
    o = sink.open({{"part.bin", 6, 1500000000, 0}, true, std::nullopt});
    EXPECT_EQ(o.outcome, FileSink::Outcome::Created); // another file: overwritten
    EXPECT_EQ(o.existingLength, 6u);
    sink.close(std::nullopt, 0);
}

TEST(DownloadSink, CutsToTheAnnouncedLengthAndSetsTheTime) {
    TempDir dir;
    DownloadSink sink(dir.path(), false);
    sink.open({{"t.bin", 2, 0, 0}, false, std::nullopt});
    sink.write(bytes("abcd"));
    // Four bytes are written, but close cuts the file to the announced 2 and sets its modification
    // time.
    EXPECT_TRUE(sink.close(2, 1234567890));
    EXPECT_EQ(readFile(dir / "t.bin"), "ab");
    EXPECT_EQ(fileMtime(dir / "t.bin"), 1234567890);
}
