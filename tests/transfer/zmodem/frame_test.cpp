// ZModem headers and subpackets against bytes written out by hand from the frame layouts
// of the ZModem protocol document, and the readers against damaged and split input.
#include "transfer/zmodem/autostart.h"
#include "transfer/zmodem/frame.h"

#include "doubles.h"

#include <gtest/gtest.h>

using namespace telvora::transfer::zmodem;
using telvora::test::Bytes;

namespace {

// Bytes of a string literal, NULs included.
template <std::size_t N> Bytes b(const char (&s)[N]) {
    // N - 1 drops the literal's terminating NUL but keeps NULs written inside it.
    return Bytes(s, s + N - 1);
}

// Reads one header from bytes fed one at a time (the hardest split).
HeaderReader::Event readHeader(const Bytes& in) {
    HeaderReader r;
    HeaderReader::Event ev;
    for (std::uint8_t c : in) {
        r.feed({&c, 1}, ev);
        // Stops at the first result, so bytes after a complete header are never fed. If no result
        // comes, the last event, whose result is None, is returned.
        if (ev.result != HeaderReader::Result::None) return ev;
    }
    return ev;
}

SubpacketReader::Result readSubpacket(const Bytes& in, HeaderForm form, Bytes* data = nullptr,
                                      std::size_t maxLen = kMaxSubpacket) {
    SubpacketReader r;
    // start must come before feed; it sets the CRC form and the longest data accepted.
    r.start(form, maxLen);
    SubpacketReader::Result res = SubpacketReader::Result::None;
    for (std::uint8_t c : in) {
        r.feed({&c, 1}, res);
        if (res != SubpacketReader::Result::None) break;
    }
    // Data is copied even on an error result, so rows can check what was kept before the failure.
    if (data) *data = Bytes(r.data().begin(), r.data().end());
    return res;
}

} // namespace

// --- Encoders --------------------------------------------------------------------------

struct HeaderRow {
    const char* name;
    Header header;
    HeaderForm form;
    // Whether the Escaper also escapes control characters; only the binary forms use it.
    bool escapeCtl;
    Bytes wire;
};

class HeaderEncoding : public testing::TestWithParam<HeaderRow> {};

TEST_P(HeaderEncoding, MatchesHandWrittenBytesAndReadsBack) {
    const HeaderRow& row = GetParam();
    Bytes out;
    Escaper esc;
    esc.setEscapeControls(row.escapeCtl);
    // Hex headers take no Escaper, since their payload is written as hex digits.
    if (row.form == HeaderForm::Hex)
        appendHexHeader(out, row.header);
    else
        appendBinHeader(out, row.header, row.form, esc);
    EXPECT_EQ(out, row.wire);
    // Reading the expected bytes back must give the same header and detect the same form, so each
    // row checks the encoder and the reader together.
    const auto ev = readHeader(row.wire);
    ASSERT_EQ(ev.result, HeaderReader::Result::Header);
    EXPECT_EQ(ev.header, row.header);
    EXPECT_EQ(ev.form, row.form);
}

// Hex headers start with "**", ZDLE, 'B'. Binary CRC-16 headers start with "*", ZDLE, 'A', and
// CRC-32 headers with "*", ZDLE, 'C'. Position bytes go low byte first, so 1024 is 00 04 00 00. In
// the ZDLE row, the 0x18 byte of position 0x218 is sent as ZDLE 'X', which is the byte XOR 0x40.
// With escapeCtl, every control byte is escaped, including the type, the zeros and a CRC byte with
// the high bit set.
INSTANTIATE_TEST_SUITE_P(
    Frames, HeaderEncoding,
    testing::Values(
        HeaderRow{"ZrqinitHex", Header::at(FrameType::ZRQINIT, 0), HeaderForm::Hex, false,
                  b("**\x18"
                    "B00000000000000\r\n\x11")},
        // The receiver's greeting of lrzsz rz: full duplex, overlapped I/O, CRC-32.
        HeaderRow{"ZrinitHex", Header::flags(FrameType::ZRINIT, 0x23), HeaderForm::Hex, false,
                  b("**\x18"
                    "B0100000023be50\r\n\x11")},
        HeaderRow{"ZrposHex", Header::at(FrameType::ZRPOS, 0x218), HeaderForm::Hex, false,
                  b("**\x18"
                    "B09180200005878\r\n\x11")},
        HeaderRow{"ZfinHexHasNoXon", Header::at(FrameType::ZFIN, 0), HeaderForm::Hex, false,
                  b("**\x18"
                    "B0800000000022d\r\n")},
        HeaderRow{"ZdataBin16", Header::at(FrameType::ZDATA, 1024), HeaderForm::Bin16, false,
                  b("*\x18"
                    "A\x0a\x00\x04\x00\x00\x9a\x6e")},
        HeaderRow{"ZrposBin16EscapesZdle", Header::at(FrameType::ZRPOS, 0x218), HeaderForm::Bin16,
                  false,
                  b("*\x18"
                    "A\x09\x18X\x02\x00\x00\x58\x78")},
        HeaderRow{"ZdataBin32", Header::at(FrameType::ZDATA, 1024), HeaderForm::Bin32, false,
                  b("*\x18"
                    "C\x0a\x00\x04\x00\x00\x60\x47\x9b\x8b")},
        HeaderRow{"ZdataBin16EscapeCtl", Header::at(FrameType::ZDATA, 1024), HeaderForm::Bin16,
                  true,
                  b("*\x18"
                    "A\x18J\x18@\x18"
                    "D\x18@\x18@\x18\xda\x6e")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubpacketEncoding, Crc16WithEscapes) {
    // ZDLE, XON, '@' CR (CR escaped after '@'), 'A'; ZCRCE; CRC-16 0x4653.
    const Bytes data{0x18, 0x11, '@', 0x0d, 'A'};
    Bytes out;
    Escaper esc;
    appendSubpacket(out, data, FrameEnd::ZCRCE, HeaderForm::Bin16, esc);
    EXPECT_EQ(out, b("\x18X\x18Q@\x18MA\x18h\x46\x53"));
    Bytes back;
    EXPECT_EQ(readSubpacket(out, HeaderForm::Bin16, &back), SubpacketReader::Result::End);
    EXPECT_EQ(back, data);
}

// Same data as the CRC-16 case; only the trailer differs, with four CRC bytes sent low byte first.
TEST(SubpacketEncoding, Crc32LowByteFirst) {
    const Bytes data{0x18, 0x11, '@', 0x0d, 'A'};
    Bytes out;
    Escaper esc;
    appendSubpacket(out, data, FrameEnd::ZCRCE, HeaderForm::Bin32, esc);
    EXPECT_EQ(out, b("\x18X\x18Q@\x18MA\x18h\x27\xc3\x00\x3a"));
    Bytes back;
    EXPECT_EQ(readSubpacket(out, HeaderForm::Bin32, &back), SubpacketReader::Result::End);
    EXPECT_EQ(back, data);
}

TEST(SubpacketEncoding, ZcrcwIsFollowedByXon) {
    Bytes out;
    Escaper esc;
    // "hello" needs no escapes, and ZDLE 'k' marks ZCRCW before the CRC.
    appendSubpacket(out, b("hello"), FrameEnd::ZCRCW, HeaderForm::Bin16, esc);
    EXPECT_EQ(out, b("hello\x18k\x56\xe2\x11"));
}

TEST(SubpacketEncoding, EscapeCtlCoversAllControlCharacters) {
    Bytes out;
    Escaper esc;
    esc.setEscapeControls(true);
    // 0x01 becomes ZDLE 'A', CR becomes ZDLE 'M' and 0x81 becomes ZDLE 0xc1, so a control byte
    // with the high bit set is escaped too. DEL 0x7f and space pass unchanged.
    esc.put(out, b("\x01\x0d\x7f\x81 "));
    EXPECT_EQ(out, b("\x18"
                     "A\x18M\x7f\x18\xc1 "));
}

TEST(SubpacketEncoding, CancelIsEightCanAndTenBackspaces) {
    Bytes out;
    appendCancel(out);
    EXPECT_EQ(out, b("\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b"));
}

// --- Readers ---------------------------------------------------------------------------

TEST(HeaderReading, HuntsThroughNoiseAndIgnoresParityAndFlowControlInHex) {
    // The reader skips text, a lone '*' and a ZDLE followed by something other than a header
    // start, then takes the next "**" ZDLE 'B'. XON and XOFF between the hex digits are ignored.
    const auto ev = readHeader(b("rz\r**x*\x18Z**\x18"
                                 "B01000\x11\x13"
                                 "00023be50\r\n"));
    ASSERT_EQ(ev.result, HeaderReader::Result::Header);
    EXPECT_EQ(ev.header.type, FrameType::ZRINIT);
    EXPECT_EQ(ev.header.zf0(), 0x23);
}

TEST(HeaderReading, BadHeaders) {
    // Each row is otherwise laid out as a complete header. Upper-case hex digits are rejected, and
    // ZDLE followed by 0x01 is not a valid escape.
    struct Row {
        const char* name;
        Bytes in;
    } rows[] = {
        {"upper-case hex", b("**\x18"
                             "B0100000023BE50")},
        {"hex CRC wrong", b("**\x18"
                            "B0100000023be51")},
        {"binary CRC wrong", b("*\x18"
                               "A\x0a\x00\x04\x00\x00\x9a\x6f")},
        {"binary escape error", b("*\x18"
                                  "A\x0a\x18\x01")},
        {"binary-32 CRC wrong", b("*\x18"
                                  "C\x0a\x00\x04\x00\x00\x60\x47\x9b\x8c")},
    };
    for (const Row& r : rows)
        EXPECT_EQ(readHeader(r.in).result, HeaderReader::Result::Bad) << r.name;
}

TEST(HeaderReading, SixCansInARowCancel) {
    // Six 0x18 bytes in a row cancel, even when they follow a header start. In the second call, a
    // space breaks the run after five CANs, so the reader reports nothing.
    EXPECT_EQ(readHeader(b("**\x18\x18\x18\x18\x18\x18")).result, HeaderReader::Result::Cancelled);
    EXPECT_EQ(readHeader(b("\x18\x18\x18\x18\x18 \x18")).result, HeaderReader::Result::None);
}

TEST(SubpacketReading, Results) {
    using R = SubpacketReader::Result;
    // Subpackets cancel on five CANs in a row, one fewer than headers. ZDLE 'l' gives 0x7f and
    // ZDLE 'm' gives 0xff. XON 0x11 and 0x93, which is XOFF with the high bit set, are dropped
    // when they arrive unescaped. With maxLen 3, a fourth data byte gives TooLong and keeps three,
    // while exactly three bytes are accepted.
    struct Row {
        const char* name;
        Bytes in;
        R result;
        Bytes data;
        // The default limit; only the last two rows set their own.
        std::size_t maxLen = kMaxSubpacket;
    } rows[] = {
        {"rubout escapes", b("\x18l\x18m\x18k\x2a\x0b"), R::End, b("\x7f\xff")},
        {"raw XON and XOFF are dropped",
         b("a\x11\x93"
           "b\x18h\x2c\xbd"),
         R::End, b("ab")},
        {"bad CRC", b("hello\x18k\x56\xe3"), R::BadCrc, b("hello")},
        {"escape error", b("ab\x18\x05"), R::BadEscape, b("ab")},
        {"five CANs cancel", b("ab\x18\x18\x18\x18\x18"), R::Cancelled, b("ab")},
        {"too long", b("abcd"), R::TooLong, b("abc"), 3},
        {"longest accepted", b("abc\x18h\x69\xba"), R::End, b("abc"), 3},
    };
    for (const Row& r : rows) {
        Bytes data;
        // Every row is read as CRC-16 data.
        EXPECT_EQ(readSubpacket(r.in, HeaderForm::Bin16, &data, r.maxLen), r.result) << r.name;
        EXPECT_EQ(data, r.data) << r.name;
    }
}

TEST(SubpacketReading, AcceptsEightKilobyteSubpacketsInOneFeed) {
    Bytes data(kMaxSubpacket);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8));
    Bytes wire;
    Escaper esc;
    appendSubpacket(wire, data, FrameEnd::ZCRCG, HeaderForm::Bin32, esc);
    SubpacketReader r;
    r.start(HeaderForm::Bin32, kMaxSubpacket);
    SubpacketReader::Result res;
    // feed returns the number of bytes consumed; this one call must consume the whole wire and
    // record ZCRCG as the end.
    EXPECT_EQ(r.feed(wire, res), wire.size());
    EXPECT_EQ(res, SubpacketReader::Result::End);
    EXPECT_EQ(r.end(), FrameEnd::ZCRCG);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.data().begin(), r.data().end()));
}

TEST(SubpacketReading, AfterAHexHeaderItsLineEndIsSkipped) {
    // lrzsz "sz -e" sends its ZSINIT as a hex header: CR, LF|80h and XON precede the data.
    Bytes data;
    // After the line end and XON, ZDLE '@' decodes to a single NUL. ZDLE 'k' then ends the
    // subpacket, and its CRC is followed by an XON.
    EXPECT_EQ(readSubpacket(b("\r\x8a\x11\x18@\x18k\xdd\xcd\x11"), HeaderForm::Hex, &data),
              SubpacketReader::Result::End);
    EXPECT_EQ(data, b("\x00"));
}

TEST(AutoStart, SeesTheSendersRequestAnywhereInTheStream) {
    // The detector fires on the second digit after ZDLE 'B'. In sz's greeting that is index 8: r,
    // z, CR, two '*', ZDLE, 'B', '0', '0'. In the broken row it starts over at the second "**".
    // The "01" of a ZRINIT never fires it.
    struct Row {
        const char* name;
        Bytes in;
        int firesAt; // index of the byte that completes the request, -1 none
    } rows[] = {
        {"sz's greeting",
         b("rz\r**\x18"
           "B00000000000000\r\x8a\x11"),
         8},
        {"extra pads",
         b("***\x18"
           "B00"),
         6},
        {"broken and restarted",
         b("**\x18"
           "B0**\x18"
           "B00"),
         10},
        {"a ZRINIT is not a request",
         b("**\x18"
           "B0100000023be50"),
         -1},
        {"no ZDLE", b("**B00"), -1},
    };
    for (const Row& r : rows) {
        AutoStartDetector d;
        int fired = -1;
        for (std::size_t i = 0; i < r.in.size(); ++i)
            if (d.see(r.in[i]) && fired < 0) fired = static_cast<int>(i);
        EXPECT_EQ(fired, r.firesAt) << r.name;
    }
}
