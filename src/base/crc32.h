// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value and final
// exclusive-or 0xFFFFFFFF; "123456789" gives 0xCBF43926), as ZModem's 32-bit frames use
// it. crc32Update and crc32Register work on the running register (not yet inverted).
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace telvora::base {

namespace detail {
constexpr std::array<std::uint32_t, 256> makeCrc32Table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}
} // namespace detail

inline constexpr std::array<std::uint32_t, 256> kCrc32Table = detail::makeCrc32Table();

constexpr std::uint32_t crc32Update(std::uint32_t reg, std::uint8_t byte) {
    return kCrc32Table[(reg ^ byte) & 0xff] ^ (reg >> 8);
}

// The register over data, starting from reg (0xFFFFFFFF for a fresh CRC).
constexpr std::uint32_t crc32Register(std::span<const std::uint8_t> data,
                                      std::uint32_t reg = 0xFFFFFFFFu) {
    for (std::uint8_t b : data)
        reg = crc32Update(reg, b);
    return reg;
}

// The finished CRC-32 of data.
constexpr std::uint32_t crc32(std::span<const std::uint8_t> data) {
    return ~crc32Register(data);
}

} // namespace telvora::base
