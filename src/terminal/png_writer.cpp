/*
 * Builds a PNG file as a byte string without a compression library. The pixels are packed one bit
 * each, each row led by a filter byte, then wrapped in a zlib stream of stored blocks with an
 * Adler-32 trailer. That stream becomes the IDAT chunk between IHDR and IEND, and every chunk
 * carries a CRC-32. writePng writes the string to a file.
 */
#include "terminal/png_writer.h"

#include "base/crc32.h"

#include <algorithm>
#include <fstream>
#include <span>

namespace telvora::terminal {

namespace {

void putBigEndian32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void putLittleEndian16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Length, type, data, and the CRC-32 of type and data.
void putChunk(std::string& out, std::string_view type, const std::string& data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    // The CRC covers the type and data but not the length field.
    putBigEndian32(out, base::crc32(bytesOf(body)));
}

// Each row: filter type 0, then the pixels eight to a byte, the leftmost in the high bit.
std::string packedRows(const Picture& p) {
    std::string raw;
    // Rows round up to whole bytes; e.g. width 10 gives 2 bytes per row, 3 with the filter byte.
    int rowBytes = (p.width + 7) / 8;
    for (int y = 0; y < p.height; ++y) {
        raw += '\0';
        for (int i = 0; i < rowBytes; ++i) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (p.pixel(i * 8 + bit, y)) byte |= 0x80 >> bit;
            raw += static_cast<char>(byte);
        }
    }
    return raw;
}

std::uint32_t adler32(const std::string& data) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        // Both sums are kept mod 65521, so each fits in 16 bits, and b goes into the high half of
        // the result.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// A zlib stream of stored blocks of at most 65535 bytes.
std::string zlibStored(const std::string& data) {
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    // The do-while emits at least one block, so empty data still gives one final block of length
    // 0; 70,000 bytes split into blocks of 65,535 and 4,465.
    do {
        std::size_t n = std::min<std::size_t>(data.size() - pos, 65535);
        bool last = pos + n == data.size();
        // The block header byte is 1 on the last block and 0 on the others.
        out += static_cast<char>(last ? 1 : 0);
        putLittleEndian16(out, static_cast<std::uint32_t>(n));
        // LEN and its ones' complement NLEN are little-endian, while the Adler-32 after the blocks
        // is big-endian.
        putLittleEndian16(out, static_cast<std::uint32_t>(~n & 0xFFFF));
        out.append(data, pos, n);
        pos += n;
    } while (pos < data.size());
    putBigEndian32(out, adler32(data));
    return out;
}

} // namespace

std::string encodePng(const Picture& p) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBigEndian32(header, static_cast<std::uint32_t>(p.width));
    putBigEndian32(header, static_cast<std::uint32_t>(p.height));
    header += std::string("\x01\x00\x00\x00\x00",
                          5); // depth 1, greyscale, deflate, filters, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlibStored(packedRows(p)));
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const Picture& picture, const std::string& path) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    std::string bytes = encodePng(picture);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // If the file failed to open, the stream stays failed, so flush converts to false and writePng
    // reports it.
    return static_cast<bool>(f.flush());
}

} // namespace telvora::terminal
