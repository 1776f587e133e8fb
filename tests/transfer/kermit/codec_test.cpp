// Kermit packets, data encoding, Send-Init and attributes against bytes written out by
// hand, and the packet reader fed in pieces cut at every offset.
#include "transfer/kermit/attributes.h"
#include "transfer/kermit/data_codec.h"
#include "transfer/kermit/packet.h"
#include "transfer/kermit/send_init.h"

#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace telvora::transfer::kermit;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

std::string encoded(const Bytes& in, const Prefixes& p, std::size_t capacity = 1000) {
    Bytes out;
    EXPECT_EQ(encodeData(in, p, capacity, out), in.size());
    return text(out);
}

const Prefixes kPlain{'#', std::nullopt, '~'};
const Prefixes kEighthBit{'#', '&', '~'};

} // namespace

TEST(KermitPacket, EncodesFieldsAndTheFoldedChecksum) {
    // ACK 0: LEN '#' (3), SEQ ' ', 'Y'; sum 35+32+89 = 156, 156 + (156>>6 & 3) = 158,
    // 158 & 63 = 30 -> '>'.
    Bytes out;
    appendPacket(out, 'Y', 0, {}, {});
    EXPECT_EQ(text(out), std::string("\x01# Y>\r"));
    // 'D' 5 "AB": LEN '%' (5), SEQ '%'; 37+37+68+65+66 = 273 & 255 = 17, +0 -> 17 -> '1'.
    out.clear();
    appendPacket(out, 'D', 5, bytes("AB"), {2, 0x00, 0x0a});
    EXPECT_EQ(text(out), std::string("\0\0\x01%%DAB1\n", 10));
}

TEST(KermitPacket, ReaderTakesPacketsCutAtEveryOffset) {
    Bytes stream = bytes("noise");
    appendPacket(stream, 'S', 0, bytes("~* @-#Y1~("), {});
    appendPacket(stream, 'D', 63, bytes("#A##\x81"), {}); // 81h is data on an 8-bit line
    appendPacket(stream, 'Z', 1, {}, {});
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        PacketReader reader;
        std::vector<Packet> got;
        for (auto part : {std::span(stream).first(cut), std::span(stream).subspan(cut)}) {
            std::size_t at = 0;
            while (at < part.size()) {
                PacketReader::Result r;
                at += reader.feed(part.subspan(at), r);
                ASSERT_NE(r, PacketReader::Result::Bad) << cut;
                if (r == PacketReader::Result::Packet) got.push_back(reader.packet());
            }
        }
        ASSERT_EQ(got.size(), 3u) << cut;
        EXPECT_EQ(got[0].type, 'S');
        EXPECT_EQ(text(got[0].data), "~* @-#Y1~(");
        EXPECT_EQ(got[1].seq, 63);
        EXPECT_EQ(text(got[1].data), "#A##\x81");
        EXPECT_EQ(got[2].type, 'Z');
        EXPECT_TRUE(got[2].data.empty());
    }
}

TEST(KermitPacket, DamageGivesBadAndAMarkStartsOver) {
    struct Row {
        const char* name;
        std::string in;
        std::vector<PacketReader::Result> want;
    };
    const std::string ack("\x01# Y>\r");
    const std::vector<Row> rows{
        {"wrong check", "\x01# Y?\r", {PacketReader::Result::Bad}},
        {"LEN 2", "\x01\"", {PacketReader::Result::Bad}},
        {"LEN 95 is no short packet", "\x01\x7f", {PacketReader::Result::Bad}},
        {"long packet with a wrong header check",
         std::string("\x01 !D!(X") + ack,
         {PacketReader::Result::Bad, PacketReader::Result::Packet}},
        {"long packet longer than 9,119",
         std::string("\x01 !D\x7f\x7f%") + ack,
         {PacketReader::Result::Bad, PacketReader::Result::Packet}},
        {"MARK inside: the broken packet is dropped",
         "\x01("
         "ab" +
             ack,
         {PacketReader::Result::Packet}},
        {"SEQ out of range", std::string("\x01#\x7fY") + "\x7f", {PacketReader::Result::Bad}},
    };
    for (const Row& row : rows) {
        PacketReader reader;
        const Bytes in = bytes(row.in);
        std::vector<PacketReader::Result> got;
        std::size_t at = 0;
        while (at < in.size()) {
            PacketReader::Result r;
            at += reader.feed(std::span(in).subspan(at), r);
            if (r != PacketReader::Result::None) got.push_back(r);
        }
        EXPECT_EQ(got, row.want) << row.name;
    }
}

TEST(KermitPacket, ParityIsFoundOnSendInitAndStrippedFromThenOn) {
    Bytes s;
    appendPacket(s, 'S', 0, bytes("~* @-#&1~("), {});
    for (auto& b : s) // even parity in bit 7
        if (__builtin_popcount(b) & 1) b |= 0x80;
    PacketReader reader;
    PacketReader::Result r;
    reader.feed(s, r);
    EXPECT_EQ(r, PacketReader::Result::Bad) << "not without detection";
    reader.setDetectParity(true);
    reader.feed(s, r);
    ASSERT_EQ(r, PacketReader::Result::Packet);
    EXPECT_EQ(text(reader.packet().data), "~* @-#&1~(");
    EXPECT_TRUE(reader.stripParity());
}

TEST(KermitData, EncodesPrefixesAndRepeatsByHand) {
    struct Row {
        const char* name;
        Bytes in;
        Prefixes p;
        std::string want;
    };
    const std::vector<Row> rows{
        {"01h", {0x01}, kPlain, "#A"},
        {"the control prefix", {'#'}, kPlain, "##"},
        {"DEL and CR", {0x7f, 0x0d}, kPlain, "#?#M"},
        {"8-bit control, no eighth-bit prefix", {0x81}, kPlain, std::string("#\xc1")},
        {"8-bit with '&'", {0xc1, 0x81, 0xa6}, kEighthBit, "&A&#A&#&"},
        {"'&' and '~' themselves", {'&', '~'}, kEighthBit, "#&#~"},
        {"'&' is data when no eighth-bit prefix", {'&'}, kPlain, "&"},
        {"two equal bytes stay plain", {'x', 'x'}, kPlain, "xx"},
        {"three go as a group", {'x', 'x', 'x'}, kPlain, "~#x"},
        {"a run of control bytes", Bytes(5, 0), kPlain, "~%#@"},
        {"every control is prefixed", {0x05, 0x85, 0x1f}, kPlain, "#E#\xc5#_"},
        {"cautious: controls no line acts on go as they are",
         {0x05, 0x85, 0x1f},
         {'#', std::nullopt, '~', true},
         "\x05\x85\x1f"},
        {"XON, XOFF, ESC and CSI", {0x11, 0x93, 0x1b, 0x9b}, kPlain, "#Q#\xd3#[#\xdb"},
        {"no repeat prefix agreed", Bytes(4, 'a'), {'#', std::nullopt, std::nullopt}, "aaaa"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(encoded(row.in, row.p), row.want) << row.name;
    // 100 equal bytes: a group of 94 ('~' = tochar(94)) and one of 6 ('&' = tochar(6)).
    EXPECT_EQ(encoded(Bytes(100, 'a'), kPlain), "~~a~&a");
}

// Every byte that is a control character without its bit 7 (0..31, 127, 128..159, 255)
// leaves prefixed by default, with or without eighth-bit prefixing: no bare control
// character ever reaches the line inside a data field.
TEST(KermitData, EveryControlByteIsPrefixedByDefault) {
    for (const Prefixes& p : {kPlain, kEighthBit}) {
        for (int b = 0; b < 256; ++b) {
            const int b7 = b & 0x7f;
            if (b7 >= 32 && b7 != 127) continue;
            const Bytes in{static_cast<std::uint8_t>(b)};
            std::string want = p.qbin && (b & 0x80) ? "&#" : "#";
            want += static_cast<char>((p.qbin ? b7 : b) ^ 0x40);
            EXPECT_EQ(encoded(in, p), want) << "byte " << b;
        }
        Bytes all(256), enc;
        for (int i = 0; i < 256; ++i)
            all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
        encodeData(all, p, 1 << 20, enc);
        for (std::uint8_t c : enc)
            EXPECT_TRUE((c & 0x7f) >= 32 && (c & 0x7f) != 127) << "bare control " << int(c);
    }
}

TEST(KermitData, StopsAtTheLastWholeGroupThatFits) {
    Bytes out;
    const Bytes in{'a', 0x01, 'b'};
    EXPECT_EQ(encodeData(in, kPlain, 2, out), 1u) << "#A would not fit after a";
    EXPECT_EQ(text(out), "a");
}

TEST(KermitData, DecodesWhatItEncodesAndRejectsCutGroups) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (int rep = 0; rep < 3; ++rep)
        all.insert(all.end(), 200, static_cast<std::uint8_t>(rep * 100 + 3));
    for (const Prefixes& p : {kPlain, kEighthBit}) {
        Bytes enc, dec;
        encodeData(all, p, 1 << 20, enc);
        ASSERT_TRUE(decodeData(enc, p, dec));
        EXPECT_EQ(dec, all);
    }
    for (const char* cut : {"#", "~", "~#", "&"}) {
        Bytes dec;
        EXPECT_FALSE(decodeData(bytes(cut), kEighthBit, dec)) << cut;
    }
    // The peer's own prefixes decide: '~' is data when no repeat prefix was agreed.
    Bytes dec;
    ASSERT_TRUE(decodeData(bytes("~%a"), {'#', std::nullopt, std::nullopt}, dec));
    EXPECT_EQ(text(dec), "~%a");
}

TEST(KermitSendInit, OursByHandAndTheDefaultsOfMissingFields) {
    EXPECT_EQ(text(encodeSendInit(ourSendInit(6, false))), "~& @-#Y1~(");
    EXPECT_EQ(text(encodeSendInit(ourSendInit(3, true))), "~# @-#&1~(");
    const SendInit shortOne = parseSendInit(bytes("H"));
    EXPECT_EQ(shortOne.maxl, 40);
    EXPECT_EQ(shortOne.time, 3);
    EXPECT_EQ(shortOne.eol, kCR);
    EXPECT_EQ(shortOne.rept, ' ');
    EXPECT_EQ(shortOne.capas, 0);
    // TIME 0 is kept as 0 (no preference); the engines then use their default wait.
    EXPECT_EQ(parseSendInit(bytes("~ ")).time, 0);
    // Values out of range are bounded: MAXL 120 is 94, an EOL that is no control is CR.
    const SendInit odd = parseSendInit(Bytes{0x98, '&', ' ', '@', 'z'});
    EXPECT_EQ(odd.maxl, 94);
    EXPECT_EQ(odd.eol, kCR);
}

TEST(KermitPacket, LongPacketsAndTheThreeBlockChecksByHand) {
    EXPECT_EQ(crc16Kermit(bytes("123456789")), 0x2189);
    // ACK 1 with the 12-bit sum: 36+33+89 = 158 -> '"' (2), '>' (30).
    Bytes out;
    appendPacket(out, 'Y', 1, {}, {0, 0, kCR, 2});
    EXPECT_EQ(text(out), std::string("\x01$!Y\">\r"));
    // ACK 1 with the CRC (LEN 5): 0xCF29 in 4, 6 and 6 bits.
    out.clear();
    appendPacket(out, 'Y', 1, {}, {0, 0, kCR, 3});
    EXPECT_EQ(text(out), std::string("\x01%!Y,\\I\r"));
    // 100 bytes do not fit LEN: LEN blank, SEQ, TYPE, LENX1 '!' LENX2 '(' (103 = 1 * 95 + 8,
    // data and CRC), HCHECK '5', the data, the CRC.
    out.clear();
    const Bytes data(100, 'x');
    appendPacket(out, 'D', 5, data, {0, 0, kCR, 3});
    EXPECT_EQ(text(out), std::string("\x01 %D!(5") + std::string(100, 'x') + ")_>\r");
    // The reader takes it cut anywhere, with the check type set; with type 1 it is bad.
    for (std::size_t cut = 0; cut <= out.size(); ++cut) {
        PacketReader reader;
        reader.setCheckType(3);
        std::vector<PacketReader::Result> got;
        for (auto part : {std::span(out).first(cut), std::span(out).subspan(cut)}) {
            std::size_t at = 0;
            while (at < part.size()) {
                PacketReader::Result r;
                at += reader.feed(part.subspan(at), r);
                if (r != PacketReader::Result::None) got.push_back(r);
            }
        }
        ASSERT_EQ(got, std::vector{PacketReader::Result::Packet}) << "cut at " << cut;
        EXPECT_EQ(reader.packet().data, data);
        EXPECT_EQ(reader.packet().seq, 5);
    }
    PacketReader typeOne;
    PacketReader::Result r;
    typeOne.feed(out, r);
    EXPECT_EQ(r, PacketReader::Result::Bad);
    // The largest packet: 9,024 less the CRC of data.
    out.clear();
    const Bytes most(static_cast<std::size_t>(kMaxLongLen) - 3, 'q');
    appendPacket(out, 'D', 0, most, {0, 0, kCR, 3});
    EXPECT_EQ(out.size(), 1 + 1 + kLongHeader + most.size() + 3 + 1);
    EXPECT_EQ(out[4], '~');
    EXPECT_EQ(out[5], '~');
    PacketReader big;
    big.setCheckType(3);
    big.feed(out, r);
    ASSERT_EQ(r, PacketReader::Result::Packet);
    EXPECT_EQ(big.packet().data.size(), most.size());
    // A Send-Init that comes again after the agreement still travels with type 1.
    out.clear();
    appendPacket(out, 'S', 0, bytes("~& @-#Y3~.?~~"), {});
    big.feed(out, r);
    EXPECT_EQ(r, PacketReader::Result::Packet);
}

TEST(KermitSendInit, ExtensionsOfferedAndNegotiatedDown) {
    // Capabilities '.' (14: attributes, windows, long packets), WINDO '?' (31), MAXLX1 '~'
    // and MAXLX2 '~' (94 * 95 + 94 = 9,024), check type 3.
    const SendInit ours = ourSendInit(6, false, true);
    EXPECT_EQ(text(encodeSendInit(ours)), "~& @-#Y3~.?~~");
    // C-Kermit's: two capability characters ('/' has the "more" bit), WINDO 31, 9,024,
    // then its own fields.
    const SendInit ck = parseSendInit(bytes("~* @-#Y3~/\"?~~ ___J_"));
    EXPECT_EQ(ck.capas, 15);
    EXPECT_EQ(ck.window, 31);
    EXPECT_EQ(ck.maxLong, 9024);
    const Agreed both = agree(ours, ck);
    EXPECT_TRUE(both.longPackets);
    EXPECT_EQ(both.window, 31);
    EXPECT_EQ(both.peerMaxl, 94);
    EXPECT_EQ(both.peerMaxLong, 9024);
    EXPECT_EQ(both.framing.checkType, 3);
    EXPECT_EQ(dataCapacity(both.peerMaxl, both.peerMaxLong, 3), 9016u);
    // A peer that takes long packets of 94 only gets short ones of 94.
    EXPECT_EQ(dataCapacity(94, 94, 3), 89u);
    // A basic receiver's answer (G-Kermit's form without windows; C-Kermit with them off).
    struct Row {
        const char* theirs;
        bool longPackets;
        int window, maxLong, check;
    };
    const std::vector<Row> rows{
        {"~# @-#Y1~(", false, 1, 0, 1},      // the basic form
        {"~# @-#Y3~(", false, 1, 0, 3},      // a CRC without long packets
        {"~# @-#Y3~*", true, 1, 500, 3},     // long packets, no MAXLX: 500
        {"~# @-#Y1~*!>^", true, 1, 2912, 1}, // long packets of 30 * 95 + 62
        {"~# @-#Y2~,%", false, 5, 0, 1},     // windows of 5, another check type
        {"~# @-#Y3~,\"", false, 2, 0, 3},    // the smallest window
    };
    for (const Row& row : rows) {
        const Agreed a = agree(ours, parseSendInit(bytes(row.theirs)));
        EXPECT_EQ(a.longPackets, row.longPackets) << row.theirs;
        EXPECT_EQ(a.peerMaxl, 94) << row.theirs;
        EXPECT_EQ(a.peerMaxLong, row.maxLong) << row.theirs;
        EXPECT_EQ(a.framing.checkType, row.check) << row.theirs;
        EXPECT_EQ(a.window, row.window) << row.theirs;
    }
    // Our answer as receiver: the basic form to a basic sender, byte for byte; to one that
    // offers extensions, those it offered and the check type it asked for.
    EXPECT_EQ(text(encodeSendInit(answerSendInit(3, false, parseSendInit(bytes("~& @-#Y3~("))))),
              "~# @-#Y1~(");
    EXPECT_EQ(text(encodeSendInit(answerSendInit(3, false, ck))), "~# @-#Y3~.?~~");
    EXPECT_EQ(text(encodeSendInit(answerSendInit(3, false, parseSendInit(bytes("~& @-#Y1~*"))))),
              "~# @-#Y1~*!~~");
}

TEST(KermitSendInit, EighthBitPrefixOnlyWhenAskedAndAgreed) {
    struct Row {
        std::uint8_t ours, theirs;
        std::optional<std::uint8_t> want;
    };
    const std::vector<Row> rows{
        {'Y', 'Y', std::nullopt},                           // both merely willing
        {'Y', 'N', std::nullopt}, {'&', 'N', std::nullopt}, // we asked, they refused
        {'&', 'Y', '&'},                                    // we asked, they agreed
        {'&', '&', '&'},                                    // both asked for the same
        {'Y', '&', '&'},                                    // they asked, we agree
        {'N', '&', std::nullopt},                           // they asked, we refuse
        {'&', '%', std::nullopt},                           // two different prefixes
    };
    for (const Row& row : rows) {
        SendInit ours = ourSendInit(3, false), theirs;
        ours.qbin = row.ours;
        theirs.qbin = row.theirs;
        theirs.rept = '~';
        const Agreed a = agree(ours, theirs);
        EXPECT_EQ(a.toPeer.qbin, row.want) << row.ours << row.theirs;
        EXPECT_EQ(a.fromPeer.qbin, row.want) << row.ours << row.theirs;
        EXPECT_EQ(a.toPeer.rept, std::optional<std::uint8_t>('~'));
    }
    SendInit noRepeats;
    EXPECT_FALSE(agree(ourSendInit(3, false), noRepeats).fromPeer.rept);
}

class KermitAttributes : public ::testing::Test {
protected:
    telvora::test::ScopedTimeZone utc_{"UTC0"};
};

TEST_F(KermitAttributes, LengthAndDateByHand) {
    // 5 March 1991 14:07:09 UTC.
    const std::int64_t t = 668182029;
    EXPECT_EQ(text(encodeAttributes({12345, t})), "1%12345#119910305 14:07:09");
    const Attributes a = parseAttributes(bytes("1%12345#119910305 14:07:09"));
    EXPECT_EQ(a.length, 12345u);
    EXPECT_EQ(a.mtime, t);
}

TEST_F(KermitAttributes, EachValueIsReadWithinItsOwnLength) {
    struct Row {
        const char* name;
        std::string in;
        std::optional<std::uint64_t> length;
        std::int64_t mtime;
    };
    const std::vector<Row> rows{
        {"two-digit year, no seconds", "#,910305 14:07", std::nullopt, 668182020},
        {"other attributes skipped", "!#123\"!B1\"42", 42, 0},
        {"date within its length of 8", "#(19910305 14:07:09", std::nullopt, 668131200},
        {"length past the data", "#*19910305", std::nullopt, 0},
        {"value longer than the packet", "1~99", std::nullopt, 0},
        {"length that is not a number", "1#1x3", std::nullopt, 0},
        {"month 13", "#119911305 14:07:09", std::nullopt, 0},
        {"length too long for 64 bits", "19" + std::string(25, '9'), std::nullopt, 0},
    };
    for (const Row& row : rows) {
        const Attributes a = parseAttributes(bytes(row.in));
        EXPECT_EQ(a.length, row.length) << row.name;
        EXPECT_EQ(a.mtime, row.mtime) << row.name;
    }
}
