// ZModem wire constants, as the ZModem protocol document (Forsberg, 1988) numbers them:
// control bytes, frame types, frame-end characters and the header flag bits we use.
#pragma once
#include <cstddef>
#include <cstdint>

namespace telvora::transfer::zmodem {

inline constexpr std::uint8_t ZPAD = '*';
inline constexpr std::uint8_t ZDLE = 0x18; // also CAN
inline constexpr std::uint8_t CAN = 0x18;
inline constexpr std::uint8_t ZBIN = 'A';   // binary header, CRC-16
inline constexpr std::uint8_t ZHEX = 'B';   // hex header, CRC-16
inline constexpr std::uint8_t ZBIN32 = 'C'; // binary header, CRC-32
inline constexpr std::uint8_t XON = 0x11;
inline constexpr std::uint8_t XOFF = 0x13;
inline constexpr std::uint8_t DLE = 0x10;
inline constexpr std::uint8_t CR = 0x0d;
inline constexpr std::uint8_t LF = 0x0a;
inline constexpr std::uint8_t BS = 0x08;

// Frame types (the header's type byte).
enum class FrameType : std::uint8_t {
    ZRQINIT = 0,
    ZRINIT = 1,
    ZSINIT = 2,
    ZACK = 3,
    ZFILE = 4,
    ZSKIP = 5,
    ZNAK = 6,
    ZABORT = 7,
    ZFIN = 8,
    ZRPOS = 9,
    ZDATA = 10,
    ZEOF = 11,
    ZFERR = 12,
    ZCRC = 13,
    ZCHALLENGE = 14,
    ZCOMPL = 15,
    ZCAN = 16,
    ZFREECNT = 17,
    ZCOMMAND = 18,
    ZSTDERR = 19,
};

// Frame ends of a data subpacket (sent after ZDLE).
enum class FrameEnd : std::uint8_t {
    ZCRCE = 'h', // end of frame, a header follows
    ZCRCG = 'i', // more data follows, no reply wanted
    ZCRCQ = 'j', // more data follows, reply with ZACK
    ZCRCW = 'k', // end of frame, reply wanted
};

// After ZDLE: 'l' stands for 7Fh, 'm' for FFh.
inline constexpr std::uint8_t ZRUB0 = 'l';
inline constexpr std::uint8_t ZRUB1 = 'm';

// ZRINIT capability bits (in ZF0).
inline constexpr std::uint8_t CANFDX = 0x01;  // full duplex
inline constexpr std::uint8_t CANOVIO = 0x02; // can receive data during disk I/O
inline constexpr std::uint8_t CANBRK = 0x04;  // can send a break
inline constexpr std::uint8_t CANFC32 = 0x20; // can use 32-bit CRC frames
inline constexpr std::uint8_t ESCCTL = 0x40;  // wants all control characters escaped
// ZSINIT flag (in ZF0): the sender wants control characters escaped.
inline constexpr std::uint8_t TESCCTL = 0x40;
// ZFILE conversion option (in ZF0): resume an interrupted file.
inline constexpr std::uint8_t ZCRECOV = 3;

// The cancel sequence: eight CAN and ten backspaces.
inline constexpr std::size_t kCancelCans = 8;
inline constexpr std::size_t kCancelBackspaces = 10;
// CANs in a row that mean the other side cancelled.
inline constexpr int kCansInData = 5;
inline constexpr int kCansInHunt = 6;

// Largest data subpacket the receiver accepts (lrzsz "sz -8" sends 8 KB).
inline constexpr std::size_t kMaxSubpacket = 8192;
// Longest attention string kept from a ZSINIT.
inline constexpr std::size_t kMaxAttention = 47;

} // namespace telvora::transfer::zmodem
