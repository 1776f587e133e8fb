// CRC-16 of the XModem standard: CCITT polynomial 0x1021, initial value 0, bits not
// reflected, no final exclusive-or ("123456789" gives 0x31C3). Used by XModem, YModem,
// ZModem (16-bit frames) and B+ (which starts it at 0xFFFF). On the wire high byte first.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace telvora::base {

namespace detail {
constexpr std::array<std::uint16_t, 256> makeCrc16Table() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        t[i] = static_cast<std::uint16_t>(crc);
    }
    return t;
}
} // namespace detail

// Entry i is the CRC of the single byte i (0, 4129, 8258, 12387, ...).
inline constexpr std::array<std::uint16_t, 256> kCrc16Table = detail::makeCrc16Table();

constexpr std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>(kCrc16Table[((crc >> 8) ^ byte) & 0xff] ^ (crc << 8));
}

constexpr std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t crc = 0) {
    for (std::uint8_t b : data)
        crc = crc16Update(crc, b);
    return crc;
}

// The same polynomial with its bits reflected (0x8408), starting at 0, as Kermit's block
// check type 3 uses it: "123456789" gives 0x2189.
namespace detail {
constexpr std::array<std::uint16_t, 256> makeCrc16ReflectedTable() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0x8408 : c >> 1;
        t[i] = static_cast<std::uint16_t>(c);
    }
    return t;
}
} // namespace detail

inline constexpr std::array<std::uint16_t, 256> kCrc16ReflectedTable =
    detail::makeCrc16ReflectedTable();

constexpr std::uint16_t crc16Reflected(std::span<const std::uint8_t> data, std::uint16_t crc = 0) {
    for (std::uint8_t b : data)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrc16ReflectedTable[(crc ^ b) & 0xff]);
    return crc;
}

} // namespace telvora::base
