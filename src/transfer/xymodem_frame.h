// XModem/YModem framing: control bytes, blocks, the YModem block 0 (file header) and the
// cancel sequences. Encoder and decoder of the wire format live here together.
//
// Block: SOH (128 data bytes) or STX (1024), block number, 255 - number, data, then the
// CRC-16 high byte first (CRC mode) or the 8-bit sum of the data (checksum mode).
// Block 0 of YModem: name NUL length-in-decimal SP mtime-in-octal NUL, zero padded.
#pragma once
#include "transfer/engine_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace telvora::transfer::xy {

inline constexpr std::uint8_t SOH = 0x01;
inline constexpr std::uint8_t STX = 0x02;
inline constexpr std::uint8_t EOT = 0x04;
inline constexpr std::uint8_t ACK = 0x06;
inline constexpr std::uint8_t BS = 0x08;
inline constexpr std::uint8_t NAK = 0x15;
inline constexpr std::uint8_t CAN = 0x18;
// Fills the last block after the file's end: receivers that know no length (XModem, and
// boot loaders) drop trailing SUBs; zeros would stay in their file.
inline constexpr std::uint8_t SUB = 0x1a;
inline constexpr std::uint8_t WantCrc = 'C';
inline constexpr std::uint8_t WantG = 'G';

inline constexpr std::size_t kSmallBlock = 128;
inline constexpr std::size_t kLargeBlock = 1024;
// The longest block on the wire: STX, number, complement, 1024 data bytes, two CRC bytes.
inline constexpr std::size_t kMaxFrame = 3 + kLargeBlock + 2;

// Abort: 8 CAN then 8 BS. Receive file not creatable: 8 CAN then 10 BS.
std::span<const std::uint8_t> abortSequence();
std::span<const std::uint8_t> refuseSequence();

// Check bytes after the data: 2 with CRC, 1 with the checksum.
constexpr std::size_t checkLength(bool crc) {
    return crc ? 2 : 1;
}
// Bytes that follow the header byte: number, complement, data, check.
constexpr std::size_t bodyLength(std::size_t dataLength, bool crc) {
    return 2 + dataLength + checkLength(crc);
}

// Writes the block into out (at least 3 + data.size() + check bytes) and returns its
// length. data must be 128 or 1024 bytes.
std::size_t encodeBlock(std::span<std::uint8_t> out, std::uint8_t number,
                        std::span<const std::uint8_t> data, bool crc);

// Checks a block body (number, complement, data, check) read after its header byte.
struct BodyCheck {
    bool checkOk = false;  // CRC or checksum matched
    bool numberOk = false; // the complement matches the number
    std::uint8_t number = 0;
};
BodyCheck checkBody(std::span<const std::uint8_t> body, bool crc);

// The 128 data bytes of block 0 for a file (name, length, time); an empty name gives
// the end-of-batch block. Names longer than fit are cut.
std::array<std::uint8_t, kSmallBlock> encodeHeader(const FileInfo& info);

// Reads block 0 data (128 or 1024 bytes). Every field is bounded: the name ends at the
// first NUL or the end of the data, the numbers stop at their first non-digit and
// saturate instead of overflowing. An empty name means the batch is over.
FileInfo decodeHeader(std::span<const std::uint8_t> data);

} // namespace telvora::transfer::xy
