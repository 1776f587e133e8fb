// .tsf files: the saved default record, password scrambling, preview and full reads,
// phone entries, atomic replace.
#include "base/message_ids.h"
#include "fake_host.h"
#include "hex_fixture.h"
#include "session/current_session.h"
#include "session/session_codec.h"
#include "session/session_file.h"
#include "session/session_password.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace telvora::session;
using telvora::test::FakeHost;
using telvora::test::ReadBytes;
using telvora::test::TempDir;
using telvora::test::WriteBytes;

namespace {

// This builds a record with the protection flag set and the password stored as plain text.
SessionRecord Protected(std::string_view password) {
    SessionRecord r;
    r.passwordProtected = 1;
    SetText(r.sessionPassword, password);
    return r;
}

// This returns the first n bytes; n must not exceed v.size().
std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& v, std::size_t n) {
    return std::vector<std::uint8_t>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace

// The default record must match the stored hex fixture exactly. The file must be created with mode
// 0600, which is read and write for the owner only.
TEST(SessionFile, SavedDefaultRecordEqualsTheFixtureAndIsPrivate) {
    TempDir dir;
    const std::string path = dir.file("default.tsf");
    SessionRecord r;
    LoadDefaultSession(r);
    ASSERT_TRUE(WriteSessionFile(path, r, {}, nullptr).ok());
    EXPECT_EQ(ReadBytes(path),
              telvora::test::LoadHexFixture(telvora::test::SessionFixture("default.tsf.hex")));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two saves of the same protected record give identical files, and the record in memory is
// unchanged, so scrambling works on the encoded copy. Bytes 0 to 50 are written plain, byte 50
// being the protection flag. Scrambling the file image again with the same key gives back the
// plain encoding.
TEST(SessionPassword, ProtectedSaveScramblesFromByte51AndLeavesTheRecordPlain) {
    TempDir dir;
    const SessionRecord r = Protected("abc");
    const SessionRecord before = r;
    ASSERT_TRUE(WriteSessionFile(dir.file("a.tsf"), r, {}, nullptr).ok());
    EXPECT_EQ(r, before);
    ASSERT_TRUE(WriteSessionFile(dir.file("b.tsf"), r, {}, nullptr).ok());
    EXPECT_EQ(r, before);

    const auto a = ReadBytes(dir.file("a.tsf"));
    EXPECT_EQ(a, ReadBytes(dir.file("b.tsf")));
    ASSERT_EQ(a.size(), kSessionRecordSize);
    const std::vector<std::uint8_t> expected{0x47, 0x63, 0x09, 0x03, 0x6A, 0x03};
    EXPECT_EQ(std::vector<std::uint8_t>(a.begin() + 51, a.begin() + 57), expected);

    const RecordBytes plain = EncodeSessionRecord(r);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 51, plain.begin()));
    EXPECT_EQ(a[50], 1);

    RecordBytes image;
    std::copy(a.begin(), a.end(), image.begin());
    ScrambleBody(image, SessionPasswordKey("abc"));
    EXPECT_EQ(image, plain);
}

TEST(SessionPassword, KeyIsTheSignedSumSoOnlyTheComparisonTellsAnagramsApart) {
    EXPECT_EQ(SessionPasswordKey("abc"), SessionPasswordKey("cab"));
    // The key is the sum of the characters as signed chars. So 0xE9 counts as 233 - 256 = -23,
    // which becomes 0xFFE9 in 16 bits, and "a\xE9" gives 97 - 23 = 74.
    EXPECT_EQ(SessionPasswordKey("\xE9"), 0xFFE9); // 233 counts as -23
    EXPECT_EQ(SessionPasswordKey("a\xE9"), static_cast<std::uint16_t>(97 + 233 - 256));

    const RecordBytes image = DiskImage(Protected("abc"));
    RecordBytes wrong = image;
    // The anagram "cab" has the same key, so the image is unscrambled in place and left plain, yet
    // the check still refuses it because it compares the password itself.
    EXPECT_FALSE(CheckSessionPassword(wrong, "cab"));
    EXPECT_EQ(wrong, EncodeSessionRecord(Protected("abc"))); // same key: body plain, still refused
    RecordBytes right = image;
    EXPECT_TRUE(CheckSessionPassword(right, "abc"));
    RecordBytes other = image;
    EXPECT_FALSE(CheckSessionPassword(other, "abd"));

    // A password with a high byte still scrambles, checks and decodes back to the same record.
    RecordBytes high = DiskImage(Protected("p\xE9"));
    EXPECT_TRUE(CheckSessionPassword(high, "p\xE9"));
    EXPECT_EQ(DecodeSessionRecord(high), Protected("p\xE9"));
}

// A preview reads only the first 51 bytes. Notes are cut at 48 characters, so byte 48 is dropped
// although it holds 'N'. Byte 49 is the session type, and 2 is named "PC to PC"; byte 50 is the
// protection flag.
TEST(SessionFile, PreviewShowsAtMost48CharactersOfNotes) {
    TempDir dir;
    std::vector<std::uint8_t> bytes(51, 'N');
    bytes[49] = 2;
    bytes[50] = 1;
    WriteBytes(dir.file("p.tsf"), bytes);
    SessionPreview p;
    ASSERT_TRUE(ReadSessionPreview(dir.file("p.tsf"), p, nullptr).ok());
    EXPECT_EQ(p.notes, std::string(48, 'N'));
    EXPECT_EQ(p.sessionType, 2);
    EXPECT_TRUE(p.passwordProtected);
    EXPECT_EQ(SessionTypeName(p.sessionType), "PC to PC");
}

// A full read needs the whole record, and a preview needs 51 bytes, so 50 is too few. With a host,
// each failure shows exactly one box that names the file. With nullptr, the same error comes back
// and no box is shown.
TEST(SessionFile, ShortAndMissingFilesAreRefusedWithTheirMessages) {
    TempDir dir;
    const auto full = EncodeSessionRecord(SessionRecord{});
    WriteBytes(dir.file("short.tsf"), Prefix({full.begin(), full.end()}, kSessionRecordSize - 1));
    WriteBytes(dir.file("tiny.tsf"), Prefix({full.begin(), full.end()}, 50));
    struct Case {
        std::string file;
        ReadMode mode;
        FileError error;
        int text;
    } cases[] = {
        {"short.tsf", ReadMode::Full, FileError::ShortRead, telvora::base::msg::ReadError},
        {"tiny.tsf", ReadMode::Preview, FileError::ShortRead, telvora::base::msg::ReadError},
        {"missing.tsf", ReadMode::Full, FileError::OpenFailed, telvora::base::msg::CannotOpenFile},
    };
    for (const Case& c : cases) {
        FakeHost host;
        std::vector<std::uint8_t> out;
        EXPECT_EQ(ReadSessionFile(dir.file(c.file), c.mode, out, &host).error, c.error) << c.file;
        ASSERT_EQ(host.boxes.size(), 1u) << c.file;
        EXPECT_EQ(host.boxes[0].textId, c.text);
        EXPECT_NE(host.boxes[0].text.find(c.file), std::string::npos);
        EXPECT_TRUE(ReadSessionFile(dir.file(c.file), c.mode, out, nullptr).error == c.error);
    }
}

// Entries are written after the record, each kPhoneEntrySize bytes: three fields padded to 19
// characters, each followed by a tab (60 bytes shown). The stale count of 9 is replaced by the 2
// entries actually written.
TEST(SessionFile, PhoneEntriesFollowTheRecordAndTheCountMatchesThem) {
    TempDir dir;
    const std::string path = dir.file("phone.tsf");
    SessionRecord r = Protected("pw");
    r.sessionType = kPhoneSession;
    r.phoneEntryCount = 9; // stale: the entries written decide
    const std::vector<PhoneEntry> entries{PhoneEntry::Make("Acme", "Ann", "555-0100"),
                                          PhoneEntry::Make("Bolt", "Bob", "555-0101")};
    ASSERT_TRUE(WriteSessionFile(path, r, entries, nullptr).ok());
    const auto bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), kSessionRecordSize + 2 * kPhoneEntrySize);
    EXPECT_EQ(
        std::string(bytes.begin() + kSessionRecordSize, bytes.begin() + kSessionRecordSize + 60),
        "Acme               \tAnn                \t555-0100            ");

    SessionRecord back;
    std::vector<PhoneEntry> read;
    ASSERT_EQ(LoadSessionFile(path, "pw", back, read, nullptr), LoadResult::Loaded);
    EXPECT_EQ(back.phoneEntryCount, 2);
    EXPECT_EQ(read, entries);
    EXPECT_EQ(read[1].company(), "Bolt");
    EXPECT_EQ(read[1].name(), "Bob");
    EXPECT_EQ(read[1].number(), "555-0101");
}

// The count says 5, but only two whole entries and 30 torn bytes follow, so only the 2 whole
// entries are returned. A negative count returns none.
TEST(SessionFile, FewerEntriesThanTheCountYieldThosePresent) {
    TempDir dir;
    SessionRecord r;
    r.phoneEntryCount = 5;
    const RecordBytes image = EncodeSessionRecord(r);
    std::vector<std::uint8_t> bytes(image.begin(), image.end());
    const PhoneEntry e = PhoneEntry::Make("A", "B", "1");
    for (int i = 0; i < 2; ++i)
        bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
    bytes.insert(bytes.end(), 30, 'x'); // a torn third entry
    WriteBytes(dir.file("few.tsf"), bytes);
    EXPECT_EQ(ReadPhoneEntries(dir.file("few.tsf"), 5).size(), 2u);
    EXPECT_TRUE(ReadPhoneEntries(dir.file("few.tsf"), -1).empty());
}

// Writing back replaces only the record bytes and keeps the entries that follow. It opens an
// existing file, so a missing one gives OpenFailed and the CannotOpenFile box.
TEST(SessionFile, WriteBackReplacesTheRecordAndKeepsTheEntries) {
    TempDir dir;
    const std::string path = dir.file("wb.tsf");
    SessionRecord r = Protected("k");
    const std::vector<PhoneEntry> entries{PhoneEntry::Make("C", "N", "1")};
    ASSERT_TRUE(WriteSessionFile(path, r, entries, nullptr).ok());
    r.phoneEntryCount = 1;
    SetText(r.printHeader, "Page header");
    ASSERT_TRUE(WriteBackSessionRecord(path, r, nullptr).ok());
    EXPECT_EQ(TextOf(r.sessionPassword), "k"); // memory stays plain

    SessionRecord back;
    std::vector<PhoneEntry> read;
    ASSERT_EQ(LoadSessionFile(path, "k", back, read, nullptr), LoadResult::Loaded);
    EXPECT_EQ(TextOf(back.printHeader), "Page header");
    EXPECT_EQ(read, entries);

    FakeHost host;
    EXPECT_EQ(WriteBackSessionRecord(dir.file("none.tsf"), r, &host).error, FileError::OpenFailed);
    EXPECT_EQ(host.boxes.at(0).textId, telvora::base::msg::CannotOpenFile);
}

// Every missing directory level makes the create fail. The system error ENOENT is kept, and the
// box text starts with "Unable to Create File ".
TEST(SessionFile, SaveIntoAMissingDirectoryShowsUnableToCreate) {
    TempDir dir;
    FakeHost host;
    const FileResult r =
        WriteSessionFile(dir.file("no/such/dir/x.tsf"), SessionRecord{}, {}, &host);
    EXPECT_EQ(r.error, FileError::CreateFailed);
    EXPECT_EQ(r.sysError, ENOENT);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, telvora::base::msg::CannotCreateFile);
    EXPECT_EQ(host.boxes[0].text.rfind("Unable to Create File ", 0), 0u);
}
