/*
 * Converts between a bare device-independent bitmap and a .bmp file by adding or removing the
 * 14-byte file header. dibBitsOffset measures the DIB's information header, optional colour masks
 * and colour table. bmpFileFromDib uses that length to fill in the offset of the bits.
 * dibFromBmpFile uses it to know how much to keep before the bits, which it then takes from
 * wherever the file header points.
 */
#include "macro/bmp_file.h"

#include <algorithm>

namespace telvora::macro {

namespace {

// Little-endian reads; the caller must check that the bytes up to at+3 (or at+1) lie inside the
// span.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

constexpr std::uint32_t kCoreHeader = 12; // OS/2 BITMAPCOREHEADER: RGB triples
constexpr std::uint32_t kInfoHeader = 40; // BITMAPINFOHEADER
constexpr std::uint32_t kBitFields = 3;   // biCompression: three colour masks follow

} // namespace

std::optional<std::size_t> dibBitsOffset(std::span<const std::uint8_t> dib) {
    if (dib.size() < 4) return std::nullopt;
    const std::uint32_t header = le32(dib, 0);
    // The first word is the header's size: 12 for the core header, 40 or more for an information
    // header; sizes 13 to 39 are refused. Because the size must fit in the data, the later reads
    // at offsets 10 to 35 stay in bounds.
    if (header < kCoreHeader || header > dib.size() ||
        (header > kCoreHeader && header < kInfoHeader))
        return std::nullopt;
    std::size_t colours = 0, entry = 4, masks = 0;
    if (header == kCoreHeader) {
        // A core header has its bit count at offset 10 and 3-byte palette entries: 8 bits gives
        // 256 × 3 = 768, so the bits start at 12 + 768 = 780.
        const std::uint16_t bits = le16(dib, 10);
        if (bits <= 8) colours = std::size_t(1) << bits;
        entry = 3;
    } else {
        const std::uint16_t bits = le16(dib, 14);
        const std::uint32_t used = le32(dib, 32);
        // A used-colour count of 0 means the full palette for 8 bits or fewer (4 bits: 16 × 4 =
        // 64, offset 40 + 64 = 104), and no palette above 8 bits.
        if (used > 256 && bits <= 8) return std::nullopt;
        colours = used ? used : bits <= 8 ? std::size_t(1) << bits : 0;
        if (colours > 65536) return std::nullopt;
        // Only a 40-byte header with bit-field compression is followed by three 4-byte masks;
        // larger headers are not given them here.
        if (header == kInfoHeader && le32(dib, 16) == kBitFields) masks = 12;
    }
    const std::size_t offset = header + masks + colours * entry;
    if (offset > dib.size()) return std::nullopt;
    return offset;
}

std::optional<std::vector<std::uint8_t>> bmpFileFromDib(std::span<const std::uint8_t> dib) {
    const auto bits = dibBitsOffset(dib);
    // The file size must fit the header's 32-bit field.
    if (!bits || dib.size() + kBmpFileHeader > 0xFFFFFFFFu) return std::nullopt;
    std::vector<std::uint8_t> out{'B', 'M'};
    out.reserve(kBmpFileHeader + dib.size());
    put32(out, std::uint32_t(kBmpFileHeader + dib.size()));
    put32(out, 0); // two reserved words
    put32(out, std::uint32_t(kBmpFileHeader + *bits));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::optional<std::vector<std::uint8_t>> dibFromBmpFile(std::span<const std::uint8_t> file) {
    if (file.size() < kBmpFileHeader || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const std::span<const std::uint8_t> dib = file.subspan(kBmpFileHeader);
    const auto table = dibBitsOffset(dib);
    // The file's bits offset must lie at or after the header and colour table and not past the
    // end. Any bytes between the table and that offset are dropped.
    const std::uint32_t offset = le32(file, 10);
    if (!table || offset < kBmpFileHeader + *table || offset > file.size()) return std::nullopt;
    std::vector<std::uint8_t> out(dib.begin(), dib.begin() + std::ptrdiff_t(*table));
    out.insert(out.end(), file.begin() + std::ptrdiff_t(offset), file.end());
    return out;
}

} // namespace telvora::macro
