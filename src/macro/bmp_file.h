// Windows bitmap files (.bmp): the 14-byte file header ("BM", the file size, two reserved
// words 0, the offset of the bits) before a device-independent bitmap. The one place that
// writes and reads that header.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace telvora::macro {

inline constexpr std::size_t kBmpFileHeader = 14;

// Bytes of the information header and colour table of a DIB, where its bits start;
// nothing when the header is not one of a DIB (too short, sizes outside the data).
std::optional<std::size_t> dibBitsOffset(std::span<const std::uint8_t> dib);

// The bitmap file of a DIB; nothing when the DIB is malformed.
std::optional<std::vector<std::uint8_t>> bmpFileFromDib(std::span<const std::uint8_t> dib);
// The DIB of a bitmap file: its header and colour table followed directly by the bits found
// at the file header's offset; nothing when the file is malformed.
std::optional<std::vector<std::uint8_t>> dibFromBmpFile(std::span<const std::uint8_t> file);

} // namespace telvora::macro
