// The B+ wire format against bytes written out by hand: quoting with the default and the
// all-controls sets, the rotating checksum, the CRC (started at FFFFh, high byte first),
// a packet of each type, the reader's signals, the '+' body and the T/I fields.
#include "transfer/bplus/file_information.h"
#include "transfer/bplus/packet.h"
#include "transfer/bplus/params.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using namespace telvora::transfer::bplus;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes encode(std::uint8_t digit, const Bytes& body, Check c, const QuoteTable& q = {}) {
    Bytes out;
    encodePacket(out, digit, body, c, q);
    return out;
}

// Every event the reader gives for a stream, with packet bodies.
struct Seen {
    std::vector<Reader::Event> events;
    std::vector<Bytes> bodies;
    std::vector<std::uint8_t> digits;
};
Seen readAll(const Bytes& stream, Check c) {
    Reader r;
    r.setCheck(c);
    Seen s;
    for (std::uint8_t b : stream) {
        const auto ev = r.see(b);
        if (ev == Reader::Event::None) continue;
        s.events.push_back(ev);
        s.digits.push_back(r.digit());
        s.bodies.emplace_back(r.body().begin(), r.body().end());
    }
    return s;
}

} // namespace

TEST(BplusQuoting, DefaultSetMarksTheSixControlBytes) {
    const QuoteTable q;
    for (int b = 0; b < 256; ++b) {
        const bool expected =
            b == 0x03 || b == 0x05 || b == 0x10 || b == 0x11 || b == 0x13 || b == 0x15;
        EXPECT_EQ(q.quoted(static_cast<std::uint8_t>(b)), expected) << b;
    }
    QuoteTable all;
    all.add(kQuoteEverything);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(all.quoted(static_cast<std::uint8_t>(b)), b < 0x20 || (b >= 0x80 && b < 0xA0));
    // A set with only the last bit of each half: 1Fh and 9Fh.
    QuoteTable ends;
    ends.clear();
    ends.add({0, 0, 0, 0x01, 0, 0, 0, 0x01});
    EXPECT_TRUE(ends.quoted(0x1F));
    EXPECT_TRUE(ends.quoted(0x9F));
    EXPECT_FALSE(ends.quoted(0x03));
}

TEST(BplusQuoting, QuotedBytesGoBackToThemselves) {
    EXPECT_EQ(quoteByte(0x03), 0x43);
    EXPECT_EQ(quoteByte(0x10), 0x50);
    EXPECT_EQ(quoteByte(0x85), 0x65);
    EXPECT_EQ(quoteByte(0x9F), 0x7F);
    for (int b = 0; b < 0x20; ++b) {
        EXPECT_EQ(unquoteByte(quoteByte(static_cast<std::uint8_t>(b))), b);
        EXPECT_EQ(unquoteByte(quoteByte(static_cast<std::uint8_t>(b + 0x80))), b + 0x80);
    }
}

TEST(BplusChecks, ChecksumAndCrcByHand) {
    // '0' 'T' 'C' ETX: 30h; 60h+54h = B4h; 168h -> 69h, +43h = ACh; 158h -> 59h, +3 = 5Ch.
    const Bytes tc = bytesOf("TC");
    EXPECT_EQ(packetCheck(Check::Checksum, '0', tc), 0x5C);
    EXPECT_EQ(packetCheck(Check::Crc, '0', tc), 0x42DB);
    // The carry wraps back in: FFh doubled is 1FEh -> FFh; + 2 -> 101h -> 02h.
    EXPECT_EQ(checksumUpdate(0xFF, 0x02), 0x02);
}

TEST(BplusPacket, EachTypeOnTheWire) {
    struct Case {
        const char* what;
        std::uint8_t digit;
        Bytes body;
        Check check;
        Bytes wire;
    };
    const Case cases[] = {
        {"T/C, checksum",
         '0',
         bytesOf("TC"),
         Check::Checksum,
         {0x10, 'B', '0', 'T', 'C', 0x03, 0x5C}},
        {"T/C, CRC high byte first",
         '0',
         bytesOf("TC"),
         Check::Crc,
         {0x10, 'B', '0', 'T', 'C', 0x03, 0x42, 0xDB}},
        {"F M, checksum",
         '3',
         bytesOf("FM"),
         Check::Checksum,
         {0x10, 'B', '3', 'F', 'M', 0x03, 0x50}},
        {"N with controls, CRC",
         '5',
         {'N', 0x03, 0x10, 0x41, 0x91, 0x15, 0x85},
         Check::Crc,
         {0x10, 'B', '5', 'N', 0x10, 0x43, 0x10, 0x50, 0x41, 0x91, 0x10, 0x55, 0x85, 0x03, 0x46,
          0xF4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.digit, c.body, c.check), c.wire) << c.what;
        const Seen s = readAll(c.wire, c.check);
        ASSERT_EQ(s.events.size(), 1u) << c.what;
        EXPECT_EQ(s.events[0], Reader::Event::Packet) << c.what;
        EXPECT_EQ(s.digits[0], c.digit);
        EXPECT_EQ(s.bodies[0], c.body) << c.what;
    }
    // Everything quoted: 91h and 85h go as DLE 71h and DLE 65h.
    QuoteTable all;
    all.add(kQuoteEverything);
    const Bytes wire = encode('5', {'N', 0x91, 0x85}, Check::Checksum, all);
    EXPECT_EQ(Bytes(wire.begin() + 3, wire.begin() + 8), (Bytes{'N', 0x10, 0x71, 0x10, 0x65}));
}

TEST(BplusPacket, ParametersBodyAndOtherCommands) {
    Params p;
    p.bs = 4;
    EXPECT_EQ(encodeParams(p),
              (Bytes{'+', 1, 1, 4, 1, 1, 0, 0x14, 0, 0xD4, 0, 0, 0, 0, 0, 2, 0, 1}));
    // A host body: WS 0, WR 1, BS 0 (read as 4), CM 1, quote set with 1Fh, DR 1, DI 0.
    const Bytes host{'+', 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    const Params h = decodeParams(host);
    EXPECT_EQ(h.wr, 1);
    EXPECT_TRUE(h.hasQuoteSet);
    LinkState s;
    s.negotiate(Params{}, h);
    EXPECT_EQ(s.window, 2);
    EXPECT_EQ(s.blockSize, 512u);
    EXPECT_EQ(s.check, Check::Crc);
    EXPECT_EQ(s.downloadResume, 1);
    EXPECT_FALSE(s.downloadInfo);
    EXPECT_TRUE(s.quotes.quoted(0x1F));
    EXPECT_TRUE(s.quotes.quoted(0x10));
    // A short host body: no quote set, checksum, window 1, our block size kept when smaller.
    const Params shortHost = decodeParams(bytesOf("+\x01"));
    Params ours;
    ours.bs = 1;
    s.negotiate(ours, shortHost);
    EXPECT_EQ(s.window, 1);
    EXPECT_EQ(s.blockSize, 128u);
    EXPECT_EQ(s.check, Check::Checksum);
    EXPECT_FALSE(s.quotes.quoted(0x1F));
}

TEST(BplusPacket, BlockUnitsByBaud) {
    // Baud index 0 = 300, 1 = 600, 2 = 1200, 3 = 2400, 6 = 9600, 9 = 115200.
    const std::pair<int, int> rows[] = {{0, 1}, {1, 4}, {2, 4}, {3, 8}, {6, 8}, {9, 8}};
    for (auto [index, units] : rows)
        EXPECT_EQ(blockUnitsForBaud(index), units) << index;
}

TEST(BplusReader, SignalsBetweenPackets) {
    const Bytes stream{0x10, '7', 0x10, ';', 0x15, 0x05, 0x03, 'x', 0x10, 0x10, '2'};
    const Seen s = readAll(stream, Check::Checksum);
    using E = Reader::Event;
    ASSERT_EQ(s.events, (std::vector<E>{E::Ack, E::Wait, E::Nak, E::Enq, E::Etx, E::Ack}));
    EXPECT_EQ(s.digits[0], '7');
    EXPECT_EQ(s.digits[5], '2');
}

TEST(BplusReader, BrokenPackets) {
    using E = Reader::Event;
    Bytes bad = encode('1', bytesOf("NABC"), Check::Crc);
    bad[4] ^= 1;
    EXPECT_EQ(readAll(bad, Check::Crc).events, std::vector<E>{E::BadCheck});
    // The wrong check method reads the CRC's second byte as noise after a bad checksum.
    const Bytes crcPacket = encode('1', bytesOf("TC"), Check::Crc);
    EXPECT_EQ(readAll(crcPacket, Check::Checksum).events.front(), E::BadCheck);
    // An ENQ inside a packet breaks it off; the next packet reads fine.
    Bytes broken{0x10, 'B', '1', 'N', 'a', 0x05};
    const Bytes good = encode('1', bytesOf("Na"), Check::Crc);
    broken.insert(broken.end(), good.begin(), good.end());
    EXPECT_EQ(readAll(broken, Check::Crc).events, (std::vector<E>{E::Enq, E::Packet}));
    // Too long: more than kMaxBody body bytes.
    const Bytes huge = encode('1', Bytes(kMaxBody + 1, 'x'), Check::Crc);
    EXPECT_EQ(readAll(huge, Check::Crc).events, std::vector<E>{E::TooLong});
    const Bytes most = encode('1', Bytes(kMaxBody, 'x'), Check::Crc);
    EXPECT_EQ(readAll(most, Check::Crc).events, std::vector<E>{E::Packet});
}

TEST(BplusFileInformation, FieldsAndBounds) {
    // Length 5000, 13:05 (785 minutes), 1995-03-01, 44 seconds.
    const Bytes body = bytesOf("TIB 5000 785 19950301 44 ");
    const FileInformation info = parseFileInformation(body);
    ASSERT_TRUE(info.length);
    EXPECT_EQ(*info.length, 5000u);
    ASSERT_TRUE(info.mtime);
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(*info.mtime);
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_year, 95);
    EXPECT_EQ(tm.tm_mon, 2);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour, 13);
    EXPECT_EQ(tm.tm_min, 5);
    EXPECT_EQ(tm.tm_sec, 44);
    // Nonsense dates and endless digits leave the date unknown.
    EXPECT_FALSE(parseFileInformation(bytesOf("TIB 1 1 19951340 0 ")).mtime);
    EXPECT_FALSE(parseFileInformation(bytesOf("TIB 99999999999999999999 ")).length);
    EXPECT_FALSE(parseFileInformation(bytesOf("TI")).length);
}
