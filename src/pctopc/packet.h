// The packet of the PC-to-PC link and its check value, both directions:
//
//   STX | check (2) | length (2) | block (2) | type (1) | data (length) | ETX
//
// Multi-byte fields are little-endian. The check covers length, block, type and data.
// ACK, NAK and CAN travel alone, never inside a packet. PacketReader assembles packets
// from the line a byte at a time and never holds more than one packet.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace telvora::pctopc {

inline constexpr std::uint8_t kStx = 2;
inline constexpr std::uint8_t kEtx = 3;
inline constexpr std::uint8_t kAck = 6;
inline constexpr std::uint8_t kNak = 21;
inline constexpr std::uint8_t kCan = 24;

inline constexpr std::size_t kMaxData = 1024;
inline constexpr std::size_t kHeaderSize = 8; // STX, check, length, block, type
inline constexpr std::size_t kFraming = 9;    // header and ETX

enum class PacketType : std::uint8_t {
    PutFile = 5,
    GetFile = 6,
    LastBlock = 7,
    AbortTransfer = 8,
    ChangeDirectory = 9,
    ListDirectory = 10,
    MakeDirectory = 11,
    DeleteFile = 12,
    RemoveDirectory = 13,
    DataBlock = 17,
    ErrorReport = 18,
    RenameFile = 19,
    FileInfo = 20,
    CurrentDirectory = 21,
    Logon = 22,
    ErrorPending = 69, // "E"
};

// Logon replies: the type byte is the answer.
inline constexpr std::uint8_t kLogonRefused = 50; // "2"
inline constexpr std::uint8_t kLogonLevel1 = 51;
inline constexpr std::uint8_t kLogonLevel3 = 53;

// The check value: the remainder of the bytes themselves modulo x^16+x^12+x^5+1, register
// starting at 0, no zero bytes appended (so not the XModem CRC of the same bytes).
std::uint16_t linkCheck(std::span<const std::uint8_t> bytes);

struct Packet {
    std::uint8_t type = 0;
    std::uint16_t block = 0;
    std::vector<std::uint8_t> data;
};

// The bytes of one packet on the line; data longer than kMaxData is cut to it.
std::vector<std::uint8_t> encodePacket(std::uint8_t type, std::uint16_t block,
                                       std::span<const std::uint8_t> data);
inline std::vector<std::uint8_t> encodePacket(PacketType type, std::uint16_t block,
                                              std::span<const std::uint8_t> data) {
    return encodePacket(static_cast<std::uint8_t>(type), block, data);
}

// Command data: text and its NUL, then the extra bytes (PutFile, GetFile).
std::vector<std::uint8_t> textData(std::string_view text, std::span<const std::uint8_t> extra = {});

// Little-endian helpers for the fixed fields of command and reply data.
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v);
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v);
std::uint16_t getU16(std::span<const std::uint8_t> at);
std::uint32_t getU32(std::span<const std::uint8_t> at);

// Assembles packets from received bytes.
class PacketReader {
public:
    enum class Event : std::uint8_t {
        None,     // byte taken, packet not complete
        Complete, // packet() holds a good packet
        Bad,      // not STX where a packet starts, a length over kMaxData, or a check mismatch
    };
    Event take(std::uint8_t byte);
    // True while a packet is part-way in.
    bool inProgress() const { return have_ != 0; }
    void reset() { have_ = 0; }
    const Packet& packet() const { return packet_; }
    Packet& packet() { return packet_; }

private:
    std::array<std::uint8_t, kMaxData + kFraming> buf_{};
    std::size_t have_ = 0;
    std::size_t need_ = kHeaderSize;
    Packet packet_;
};

} // namespace telvora::pctopc
