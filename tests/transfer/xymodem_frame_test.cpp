// XModem/YModem blocks and the YModem file header against bytes written out by hand.
#include "transfer/xymodem_frame.h"

#include <gtest/gtest.h>

#include <string>

using namespace telvora::transfer;
using namespace telvora::transfer::xy;

namespace {
// Copies the span into a std::string so that EXPECT_EQ can compare and print frames as strings,
// embedded NULs included.
std::string str(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}
// Views the string's bytes without copying, so the string must outlive the span. A temporary
// passed in lives until the end of the full expression, which covers each call here.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
} // namespace

TEST(XyFrame, EncodesCrcAndChecksumBlocks) {
    // 3 + 125 = 128 bytes, the size of an SOH block.
    std::string data = "abc" + std::string(125, '\0');
    std::array<std::uint8_t, kMaxFrame> out{};
    std::size_t n = encodeBlock(out, 1, bytes(data), true);
    // SOH, block number 1, its complement 0xfe, the 128 data bytes, then a two-byte CRC, high byte
    // first.
    EXPECT_EQ(str({out.data(), n}), "\x01\x01\xfe" + data + "\xc5\x78");
    // With the CRC flag false, the trailer is a single arithmetic checksum byte instead of two CRC
    // bytes.
    n = encodeBlock(out, 1, bytes(data), false);
    EXPECT_EQ(str({out.data(), n}), "\x01\x01\xfe" + data + "\x26"); // 0x61+0x62+0x63
    std::string big(1024, 'x');
    // A 1024-byte payload takes an STX block: 3 header bytes + 1024 + 2 CRC bytes = 1029. Block
    // number 0 has the complement 0xff.
    n = encodeBlock(out, 0, bytes(big), true);
    EXPECT_EQ(n, 1029u);
    EXPECT_EQ(out[0], STX);
    EXPECT_EQ(out[2], 0xff);
}

TEST(XyFrame, ChecksBodies) {
    const std::string data = "abc" + std::string(125, '\0');
    // checkBody takes the body after the start byte: number, complement, data, then the check
    // bytes.
    const std::string good = "\x01\xfe" + data + "\xc5\x78";
    auto c = checkBody(bytes(good), true);
    EXPECT_TRUE(c.checkOk && c.numberOk);
    EXPECT_EQ(c.number, 1);
    std::string bad = good;
    // Flipping one bit of a data byte must break the CRC.
    bad[10] ^= 0x40;
    EXPECT_FALSE(checkBody(bytes(bad), true).checkOk);
    std::string badNumber = good;
    // Zeroing the complement leaves it not matching the number, so only numberOk fails.
    badNumber[1] = 0;
    EXPECT_FALSE(checkBody(bytes(badNumber), true).numberOk);
    EXPECT_TRUE(checkBody(bytes("\x01\xfe" + data + "\x26"), false).checkOk);
    EXPECT_FALSE(checkBody(bytes(std::string("\x01")), true).checkOk); // too short
}

TEST(XyFrame, HeaderBlockBytes) {
    FileInfo info{"foo.txt", 300, 1700000000, 0};
    const auto h = encodeHeader(info);
    // Name, a NUL, then the decimal length and the octal modification time separated by a space: 7
    // + 1 + 15 = 23 bytes. With the last FileInfo field zero, nothing follows the time.
    std::string expect = std::string("foo.txt\0"
                                     "300 14524770400",
                                     23);
    // The header is padded with NULs to one 128-byte block.
    expect.resize(128, '\0');
    EXPECT_EQ(str(h), expect);
    std::array<std::uint8_t, kMaxFrame> out{};
    const std::size_t n = encodeBlock(out, 0, h, true);
    EXPECT_EQ(str({out.data(), n}), std::string("\x01\x00\xff", 3) + expect + "\x73\x92");
    // An empty FileInfo gives an all-NUL block.
    EXPECT_EQ(str(encodeHeader(FileInfo{})), std::string(128, '\0'));
}

struct HeaderCase {
    const char* name;
    std::string data;
    std::string fileName;
    std::optional<std::uint64_t> size;
    std::int64_t mtime;
};

TEST(XyFrame, DecodesHeadersWithBounds) {
    // In "full", the time 17 is octal for 15 and the trailing field is not checked. A length too
    // big for the type saturates at the signed 64-bit maximum instead of wrapping. In "name fills
    // block", no NUL is found, so all 128 bytes become the name and no length is read.
    const HeaderCase cases[] = {
        {"full",
         std::string("a.b\0"
                     "12 17 100644\0",
                     17),
         "a.b", 12, 15},
        {"length only",
         std::string("x\0"
                     "5\0",
                     4),
         "x", 5, 0},
        {"no length", std::string("x\0\0", 3), "x", std::nullopt, 0},
        {"end of batch", std::string(128, '\0'), "", std::nullopt, 0},
        {"name fills block", std::string(128, 'n'), std::string(128, 'n'), std::nullopt, 0},
        {"huge length saturates",
         std::string("x\0"
                     "99999999999999999999999999 7",
                     30),
         "x", 0x7fffffffffffffffull, 7},
        {"lrzsz style",
         std::string("f\0"
                     "1 0 0 0 1 1\0",
                     14),
         "f", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileInfo info = decodeHeader(bytes(c.data));
        EXPECT_EQ(info.name, c.fileName);
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(info.mtime, c.mtime);
    }
}
