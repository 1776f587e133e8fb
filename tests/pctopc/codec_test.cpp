// The packet codec, the listing text and the date texts against bytes written by hand.
#include "pctopc/date_text.h"
#include "pctopc/listing.h"
#include "pctopc/packet.h"
#include "pctopc/results.h"

#include <gtest/gtest.h>

using namespace telvora::pctopc;

namespace {
std::vector<std::uint8_t> bytes(std::string_view s) {
    // Text as raw bytes for the codec functions.
    return {s.begin(), s.end()};
}
} // namespace

TEST(PacketCodec, CheckValueIsTheRemainderWithoutAppendedZeros) {
    // The check value of "abc" is pinned, and so is the value of no bytes at all, which is 0.
    EXPECT_EQ(linkCheck(bytes("abc")), 0x1EE4);
    // The XModem CRC of the same bytes (with the two zero bytes appended) is 0x9DD6.
    EXPECT_NE(linkCheck(bytes("abc")), 0x9DD6);
    EXPECT_EQ(linkCheck({}), 0);
}

TEST(PacketCodec, ListDirectoryPacketMatchesHandWrittenBytes) {
    // The bytes 0x04 0x00 form a little-endian length of 4: "*.*" plus its closing zero byte.
    const std::vector<std::uint8_t> expected{0x02, 0x86, 0x00, 0x04, 0x00, 0x00, 0x00,
                                             0x0A, 0x2A, 0x2E, 0x2A, 0x00, 0x03};
    EXPECT_EQ(encodePacket(PacketType::ListDirectory, 0, textData("*.*")), expected);
}

TEST(PacketCodec, ReaderTakesWhatTheEncoderWritesAndRefusesDamage) {
    const auto good = encodePacket(PacketType::DataBlock, 7, bytes("hello"));
    struct Row {
        const char* what;
        std::vector<std::uint8_t> in;
        PacketReader::Event last;
    };
    auto badCheck = good;
    // Changing a byte after encoding makes the check fail.
    badCheck[9] ^= 0x40;
    auto noStx = good;
    noStx[0] = 'x';
    // A length field of 1025 would run past the packet buffer.
    std::vector<std::uint8_t> tooLong{0x02, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x11};
    const Row rows[] = {
        {"good", good, PacketReader::Event::Complete},
        {"bad check", badCheck, PacketReader::Event::Bad},
        {"no STX", {noStx.begin(), noStx.begin() + 1}, PacketReader::Event::Bad},
        {"length over 1024", tooLong, PacketReader::Event::Bad},
    };
    for (const auto& row : rows) {
        PacketReader r;
        PacketReader::Event ev = PacketReader::Event::None;
        // Only the event for the last byte is kept.
        for (const auto b : row.in)
            ev = r.take(b);
        EXPECT_EQ(ev, row.last) << row.what;
        // After a complete packet or a bad one, the reader is ready for a new packet.
        EXPECT_FALSE(r.inProgress()) << row.what;
    }
    PacketReader r;
    for (const auto b : good)
        r.take(b);
    EXPECT_EQ(r.packet().block, 7);
    // The DataBlock type reads back as 17.
    EXPECT_EQ(r.packet().type, 17);
    EXPECT_EQ(r.packet().data, bytes("hello"));
}

TEST(Listing, ParsesEverySectionAndBoundsNames) {
    // '~' separates the sections: the directory, CR-separated subdirectories, the drives as raw
    // bytes 2 and 3, then the files. The 100-character name is expected to be dropped.
    const std::string text = std::string("C:\\WORK~..\rSUB\r~") + '\x02' + '\x03' +
                             "~A.TXT\rB.BAK\r" + std::string(100, 'X') + "\r~";
    const Listing l = parseListing(bytes(text));
    EXPECT_EQ(l.directory, "C:\\WORK");
    EXPECT_EQ(l.subdirs, (std::vector<std::string>{"..", "SUB"}));
    EXPECT_EQ(l.drives, (std::vector<int>{2, 3}));
    EXPECT_EQ(l.files, (std::vector<std::string>{"A.TXT", "B.BAK"})); // the long one dropped
    // Formatting the parsed text again gives the same listing.
    EXPECT_EQ(formatListing(parseListing(bytes(formatListing(l)))), formatListing(l));
    // The text ends inside the subdirectory section, so the files list stays empty.
    const Listing cut = parseListing(bytes("C:\\~SUB")); // ends early: no crash, no junk
    EXPECT_EQ(cut.directory, "C:\\");
    EXPECT_TRUE(cut.files.empty());
}

TEST(Listing, OnlyPlainNamesBecomeLocalNames) {
    // Empty names, dot names, paths with separators or a drive, and names containing a newline are
    // all rejected.
    for (const char* bad : {"", ".", "..", "..\\X", "../X", "/etc/passwd", "C:X", "A\nB"})
        EXPECT_FALSE(isPlainName(bad)) << bad;
    for (const char* good : {"a.txt", "README", "x-1.b_k"})
        EXPECT_TRUE(isPlainName(good)) << good;
}

TEST(DateText, TwoDigitYearAndTwelveHourClock) {
    const auto date = [](int y, int m, int d) {
        // DOS date packing: year minus 1980 from bit 9, the month from bit 5, the day in the low
        // bits. For 1991-3-7 that is 11<<9 | 3<<5 | 7 = 5735.
        return static_cast<std::uint16_t>((y - 1980) << 9 | m << 5 | d);
    };
    // Hours start at bit 11 and minutes at bit 5; seconds are left at zero.
    const auto time = [](int h, int m) { return static_cast<std::uint16_t>(h << 11 | m << 5); };
    EXPECT_EQ(dosDateText(date(1991, 3, 7)), "3-07-91");
    EXPECT_EQ(dosDateText(date(2004, 12, 25)), "12-25-04"); // not "124"
    // Hour 0 reads as 12 a.m. and hour 12 as 12 p.m.
    EXPECT_EQ(dosTimeText(time(0, 5)), "12:05a");
    EXPECT_EQ(dosTimeText(time(9, 30)), "9:30a");
    EXPECT_EQ(dosTimeText(time(12, 15)), "12:15p");
    EXPECT_EQ(dosTimeText(time(23, 59)), "11:59p");
}

TEST(Results, RemoteErrorsReadTheirTextAndUnknownCodesReadAsUnknown) {
    EXPECT_EQ(resultText(remoteErrorResult(5)), "REMOTE-PC^        Access denied!^");
    // Zero, out-of-range and negative codes all read as an unknown error.
    EXPECT_EQ(resultText(remoteErrorResult(0)), "REMOTE-PC^        Unknown Error!^");
    EXPECT_EQ(resultText(remoteErrorResult(77)), "REMOTE-PC^        Unknown Error!^");
    EXPECT_EQ(resultText(remoteErrorResult(-3)), "REMOTE-PC^        Unknown Error!^");
    // A user cancel has no text.
    EXPECT_EQ(resultText(kUserCancelled), "");
    EXPECT_EQ(resultText(kBadBlockNumber),
              "Recieved Invalid Block Number^This Computer Cancelled Command");
}
