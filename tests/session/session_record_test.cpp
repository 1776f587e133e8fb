// The record layout: field table, codec, built-in default record against the fixture
// written out by hand.
#include "hex_fixture.h"
#include "session/session_codec.h"
#include "session/session_fields.h"
#include "session/session_limits.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace telvora::session;
using telvora::test::LoadHexFixture;
using telvora::test::SessionFixture;

// Walks the field table in order: each field must start exactly where the previous one ended, so
// gaps and overlaps both fail, and the last must end at kSessionRecordSize. set::insert returns
// false for a name already seen, which catches duplicates.
TEST(SessionFields, TileTheWholeRecordWithUniqueNames) {
    std::size_t next = 0;
    std::set<std::string> names;
    for (const FieldInfo& f : SessionFields()) {
        EXPECT_EQ(f.offset, next) << f.name;
        next = f.offset + f.size;
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
    }
    EXPECT_EQ(next, kSessionRecordSize);
}

TEST(SessionCodec, DefaultRecordEqualsTheHandWrittenFixture) {
    const auto golden = LoadHexFixture(SessionFixture("default.tsf.hex"));
    ASSERT_EQ(golden.size(), kSessionRecordSize);
    SessionRecord r;
    // The count is changed before loading, so the comparison also covers LoadDefaultSession
    // overwriting a value already in the record rather than only a freshly built one.
    r.phoneEntryCount = 5;
    LoadDefaultSession(r);
    const RecordBytes bytes = EncodeSessionRecord(r);
    // ASSERT inside the loop stops at the first differing byte and reports its offset.
    for (std::size_t i = 0; i < kSessionRecordSize; ++i)
        ASSERT_EQ(bytes[i], golden[i]) << "offset " << i;
    // Decoding the fixture must give a value-initialised record, so the built-in default and
    // SessionRecord{} describe the same image.
    EXPECT_EQ(DecodeSessionRecord(
                  std::span<const std::uint8_t, kSessionRecordSize>(golden.data(), golden.size())),
              SessionRecord{});
}

TEST(SessionCodec, AnyImageRoundTripsByteForByte) {
    // A fixed seed gives the same images on every run; since arbitrary bytes must survive decode
    // then encode unchanged, decoding stores out-of-range values as they are and leaves limiting
    // to the accessors tested below.
    std::mt19937 rng(7);
    RecordBytes in;
    for (int round = 0; round < 20; ++round) {
        for (auto& b : in)
            b = static_cast<std::uint8_t>(rng());
        EXPECT_EQ(EncodeSessionRecord(DecodeSessionRecord(in)), in);
    }
}

TEST(SessionCodec, IntegersAreLittleEndianAtTheirOffsets) {
    SessionRecord r;
    // -2 as a 16-bit value is 0xFFFE, so the low byte 0xFE comes first at 1697 and 0xFF follows.
    r.tabWidth = -2;
    r.portSettings[2].xonLim = 0x1234;
    r.resultCodes[11] = 0x0102;
    r.fkeys[1][7].label = MakeText<11>("Z");
    const RecordBytes b = EncodeSessionRecord(r);
    EXPECT_EQ(b[1697], 0xFE);
    EXPECT_EQ(b[1698], 0xFF);
    EXPECT_EQ(b[128 + 16], 0x34);
    EXPECT_EQ(b[128 + 17], 0x12);
    EXPECT_EQ(b[1921], 0x02);
    EXPECT_EQ(b[1922], 0x01);
    // The offset is written as the key-table start, one set of 8 keys of 77 bytes, key 7, then 66
    // into the key, where the label begins.
    EXPECT_EQ(b[432 + 616 + 77 * 7 + 66], 'Z');
}

TEST(SessionRecordText, FieldWithoutNulIsCutAtItsSize) {
    // Four characters and no NUL: TextOf reads the whole size. SetText keeps room for a
    // terminator, so "toolong" becomes the 3 characters "too" plus NUL.
    TextField<4> f{'a', 'b', 'c', 'd'};
    EXPECT_EQ(TextOf(f), "abcd");
    SetText(f, "toolong");
    EXPECT_EQ(TextOf(f), "too");
    EXPECT_EQ(f[3], '\0');
}

TEST(SessionLimits, OutOfRangeValuesFromAFileGiveSafeValues) {
    RecordBytes image = EncodeSessionRecord(SessionRecord{});
    // Writes a 16-bit value low byte first; -3 becomes FD FF.
    auto put16 = [&](std::size_t at, int v) {
        image[at] = static_cast<std::uint8_t>(v & 0xFF);
        image[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    put16(76, 9);        // portIndex
    image[179 + 3] = 77; // baudIndex of COM4
    image[183] = 200;    // emulation
    image[184] = 8;      // protocol
    image[185] = 22;     // modemType
    put16(394, -3);      // phoneEntryCount
    image[430] = 5;      // commBufferSize
    image[431] = 2;      // fkeyCtrlSet
    put16(1697, 0);      // tabWidth
    image[1699] = 4;     // scrollPages
    image[49] = 3;       // sessionType
    const SessionRecord r = DecodeSessionRecord(image);
    EXPECT_EQ(PortIndex(r), 3);
    // PortBlock returns a reference into the record's own portSettings, chosen by the limited
    // index, so the addresses match.
    EXPECT_EQ(&PortBlock(r), &r.portSettings[3]);
    EXPECT_EQ(BaudIndex(r), 3);
    EXPECT_EQ(Emulation(r), 1);
    EXPECT_EQ(Protocol(r), 7);
    EXPECT_EQ(ModemType(r), 0);
    EXPECT_EQ(PhoneEntryCount(r), 0);
    EXPECT_EQ(CommBufferSize(r), 0);
    EXPECT_EQ(FkeyCtrlSet(r), 0);
    EXPECT_EQ(TabWidth(r), 8);
    EXPECT_EQ(ScrollPages(r), 1);
    EXPECT_EQ(SessionTypeOf(r), 0);

    // The same fallbacks apply to fields set directly, not only to decoded images: negatives map
    // to 3 and 8 just as 9 and 0 did.
    SessionRecord neg;
    neg.portIndex = -1;
    neg.tabWidth = -5;
    EXPECT_EQ(PortIndex(neg), 3);
    EXPECT_EQ(TabWidth(neg), 8);
}

// Saved indexes are used only when the display's colour count equals savedColorCount; otherwise
// the standard choice for that count is returned. In the last case each out-of-table index is
// replaced on its own (300 to 0, -1 to 15, 16 to 11) while a valid blink of 3 is kept.
TEST(SessionLimits, ColoursFollowTheDisplayColourCount) {
    struct Case {
        int saved, screen, chr, bold, blink, count;
        ColorIndexes expected;
    } cases[] = {
        {16, 0, 15, 11, 11, 16, {0, 15, 11, 11}}, // as saved
        {16, 0, 15, 11, 11, 8, {0, 7, 3, 4}},     // other count: standard choice
        {2, 0, 1, 1, 1, 2, {0, 1, 1, 1}},
        {16, 300, -1, 16, 3, 16, {0, 15, 11, 3}}, // outside the table
    };
    for (const Case& c : cases) {
        SessionRecord r;
        r.savedColorCount = static_cast<std::uint8_t>(c.saved);
        r.colorScreen = static_cast<std::int16_t>(c.screen);
        r.colorChar = static_cast<std::int16_t>(c.chr);
        r.colorBold = static_cast<std::int16_t>(c.bold);
        r.colorBlink = static_cast<std::int16_t>(c.blink);
        const ColorIndexes got = SessionColors(r, c.count);
        EXPECT_EQ(got.screen, c.expected.screen);
        EXPECT_EQ(got.chr, c.expected.chr);
        EXPECT_EQ(got.bold, c.expected.bold);
        EXPECT_EQ(got.blink, c.expected.blink);
    }
}
