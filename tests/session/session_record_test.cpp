// The record layout: field table, codec, built-in default record against the fixture
// written out by hand.
#include "hex_fixture.h"
#include "session/session_codec.h"
#include "session/session_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace telvora::session;
using telvora::test::LoadHexFixture;
using telvora::test::SessionFixture;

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
    r.phoneEntryCount = 5;
    LoadDefaultSession(r);
    const RecordBytes bytes = EncodeSessionRecord(r);
    for (std::size_t i = 0; i < kSessionRecordSize; ++i)
        ASSERT_EQ(bytes[i], golden[i]) << "offset " << i;
    EXPECT_EQ(DecodeSessionRecord(
                  std::span<const std::uint8_t, kSessionRecordSize>(golden.data(), golden.size())),
              SessionRecord{});
}

TEST(SessionCodec, AnyImageRoundTripsByteForByte) {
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
    EXPECT_EQ(b[432 + 616 + 77 * 7 + 66], 'Z');
}

TEST(SessionRecordText, FieldWithoutNulIsCutAtItsSize) {
    TextField<4> f{'a', 'b', 'c', 'd'};
    EXPECT_EQ(TextOf(f), "abcd");
    SetText(f, "toolong");
    EXPECT_EQ(TextOf(f), "too");
    EXPECT_EQ(f[3], '\0');
}
