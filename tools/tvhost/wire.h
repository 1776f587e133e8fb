// tvhost's own reading and writing of the link's packets. It shares nothing with the
// client's codec but the CRC-16 table, so neither side can hide the other's mistakes:
//
//   STX | check (2, LE) | length (2, LE) | block (2, LE) | type | data | ETX
//
// The check is the remainder of length..data modulo x^16+x^12+x^5+1 with no zero bytes
// appended.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace telvora::tvhost {

namespace wire {
inline constexpr std::uint8_t STX = 2, ETX = 3, ACK = 6, NAK = 21, CAN = 24;
inline constexpr std::size_t kMaxData = 1024;
// Packet types.
inline constexpr std::uint8_t kPut = 5, kGet = 6, kLast = 7, kAbort = 8, kChdir = 9, kList = 10,
                              kMkdir = 11, kDelete = 12, kRmdir = 13, kData = 17, kError = 18,
                              kRename = 19, kInfo = 20, kCwd = 21, kLogon = 22, kErrorPending = 69;
} // namespace wire

std::uint16_t remainder1021(std::span<const std::uint8_t> bytes);

struct Frame {
    std::uint8_t type = 0;
    std::uint16_t block = 0;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> frameBytes(std::uint8_t type, std::uint16_t block,
                                     std::span<const std::uint8_t> data);

// Collects one frame at a time from line bytes.
class FrameCollector {
public:
    enum class Got { Nothing, Frame, Garbled };
    Got push(std::uint8_t b);
    bool midFrame() const { return !bytes_.empty(); }
    void clear() { bytes_.clear(); }
    Frame frame;

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace telvora::tvhost
