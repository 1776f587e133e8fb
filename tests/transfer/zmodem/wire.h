// Shorthands for expected wire bytes in the engine tables, built with the frame encoders
// (which frame_test.cpp checks against hand-written bytes).
#pragma once
#include "transfer/zmodem/frame.h"

#include "doubles.h"

#include <string_view>

namespace telvora::test::wire {

using namespace transfer::zmodem;

// One row of an engine table: bytes fed, bytes the engine then sends, its phase after.
struct Row {
    const char* name;
    Bytes in;
    Bytes out;
    std::string_view phase;
};

// Bytes of a string literal, NULs included.
template <std::size_t N> Bytes lit(const char (&s)[N]) {
    return Bytes(s, s + N - 1);
}

inline Bytes hex(FrameType t, std::uint32_t pos = 0) {
    Bytes out;
    appendHexHeader(out, Header::at(t, pos));
    return out;
}
inline Bytes hexFlags(FrameType t, std::uint8_t zf0) {
    Bytes out;
    appendHexHeader(out, Header::flags(t, zf0));
    return out;
}
inline Bytes bin(const Header& h, HeaderForm form = HeaderForm::Bin32) {
    Bytes out;
    Escaper esc;
    appendBinHeader(out, h, form, esc);
    return out;
}
inline Bytes bin(FrameType t, std::uint32_t pos, HeaderForm form = HeaderForm::Bin32) {
    return bin(Header::at(t, pos), form);
}
inline Bytes sub(const Bytes& data, FrameEnd end, HeaderForm form = HeaderForm::Bin32) {
    Bytes out;
    Escaper esc;
    appendSubpacket(out, data, end, form, esc);
    return out;
}
inline Bytes sub(std::string_view data, FrameEnd end, HeaderForm form = HeaderForm::Bin32) {
    return sub(Bytes(data.begin(), data.end()), end, form);
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes cancel() {
    Bytes out;
    appendCancel(out);
    return out;
}

// The receiver's greeting: full duplex, overlapped I/O, break, CRC-32.
inline Bytes zrinit() {
    return hexFlags(FrameType::ZRINIT, CANFDX | CANOVIO | CANBRK | CANFC32);
}

// Printable form of bytes for failure messages.
inline std::string show(const Bytes& b) {
    std::string s;
    for (std::uint8_t c : b) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            s += static_cast<char>(c);
        } else {
            static const char* d = "0123456789abcdef";
            s += "\\x";
            s += d[c >> 4];
            s += d[c & 15];
        }
    }
    return s;
}

} // namespace telvora::test::wire
