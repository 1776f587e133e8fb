// CRC-16 (XModem) and CRC-32 (IEEE) against published check values and hand-made bytes.
#include "base/crc16.h"
#include "base/crc32.h"
#include "transfer/engine_io.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace telvora::base;
using namespace telvora::transfer;

namespace {
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
} // namespace

TEST(Crc16, CheckValueAndTableStart) {
    EXPECT_EQ(crc16(bytes("123456789")), 0x31C3);
    EXPECT_EQ(kCrc16Table[0], 0);
    EXPECT_EQ(kCrc16Table[1], 4129);
    EXPECT_EQ(kCrc16Table[2], 8258);
    EXPECT_EQ(kCrc16Table[3], 12387);
    EXPECT_EQ(crc16(bytes("123456789"), 0xFFFF), 0x29B1); // CCITT-FALSE, the B+ start
    EXPECT_EQ(crc16Reflected(bytes("123456789")), 0x2189); // Kermit block check 3
}

TEST(Crc16, DataFollowedByItsCrcGivesZero) {
    std::uint8_t block[130] = {};
    for (int i = 0; i < 128; ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    const auto c = crc16({block, 128});
    block[128] = static_cast<std::uint8_t>(c >> 8);
    block[129] = static_cast<std::uint8_t>(c);
    EXPECT_EQ(crc16(block), 0);
    block[5] ^= 1;
    EXPECT_NE(crc16(block), 0);
}

TEST(Crc32, CheckValue) {
    EXPECT_EQ(crc32(bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
    // Split updates agree with one pass.
    EXPECT_EQ(~crc32Register(bytes("6789"), crc32Register(bytes("12345"))), 0xCBF43926u);
}

// The result code macros read: 0 when complete, otherwise the message number - 1310.
static_assert(resultCode(Result::Complete) == 0);
static_assert(resultCode(Result::UserAborted) == 6);
static_assert(resultCode(Result::CarrierLost) == 5);
static_assert(resultCode(Result::None) == 246);
static_assert(messageId(Result::CreateError) == 1326);
