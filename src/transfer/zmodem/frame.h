// ZModem framing, both ways, in one place: hex and binary headers (CRC-16 and CRC-32),
// ZDLE escaping, and data subpackets with their frame ends. Encoders append to a byte
// vector; the readers are incremental (bytes may arrive split anywhere) and bounded.
// Layouts follow the ZModem protocol document, "Frame types" and "Header formats".
#pragma once
#include "transfer/zmodem/zmodem_defs.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace telvora::transfer::zmodem {

// A header: the type and four data bytes P0..P3. Positions are 32-bit, P0 lowest;
// flags go ZF0 = P3, ZF1 = P2, ZF2 = P1, ZF3 = P0.
struct Header {
    FrameType type = FrameType::ZRQINIT;
    std::array<std::uint8_t, 4> p{};

    static Header at(FrameType t, std::uint32_t position);
    static Header flags(FrameType t, std::uint8_t zf0, std::uint8_t zf1 = 0, std::uint8_t zf2 = 0,
                        std::uint8_t zf3 = 0);
    std::uint32_t position() const;
    std::uint8_t zf0() const { return p[3]; }
    bool operator==(const Header&) const = default;
};

// How a header went over the line; a binary header's form also sets the CRC of the data
// subpackets that follow it.
enum class HeaderForm : std::uint8_t { Hex, Bin16, Bin32 };

// ZDLE escaping on send. ZDLE, DLE, XON, XOFF (either parity) always; CR (either parity)
// after an '@' (either parity), which keeps "@CR" from reaching a packet-switched network's
// escape; every control character when the other side asks for it (ESCCTL/TESCCTL).
class Escaper {
public:
    Escaper();
    void setEscapeControls(bool on);
    bool escapeControls() const { return escapeCtl_; }
    // Appends one byte, escaped as needed.
    void put(std::vector<std::uint8_t>& out, std::uint8_t b);
    // Appends bytes, escaped as needed.
    void put(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);
    // Appends a byte that must go as it is (the ZDLE before a frame end, a frame end).
    void putRaw(std::vector<std::uint8_t>& out, std::uint8_t b);
    // Forgets the last byte sent (after output was dropped).
    void reset() { last_ = 0; }

private:
    enum : std::uint8_t { Plain = 0, Always = 1, AfterAt = 2 };
    std::array<std::uint8_t, 256> rule_{};
    bool escapeCtl_ = false;
    std::uint8_t last_ = 0;
};

// "**" ZDLE 'B', type and P0..P3 and the CRC-16 as lower-case hex, CR LF, and XON unless
// the frame is a ZFIN.
void appendHexHeader(std::vector<std::uint8_t>& out, const Header& h);
// '*' ZDLE 'A' (CRC-16, high byte first) or 'C' (CRC-32, low byte first), all escaped.
void appendBinHeader(std::vector<std::uint8_t>& out, const Header& h, HeaderForm form,
                     Escaper& esc);
// Escaped data, ZDLE and the frame end, the CRC (of data and frame end), and an XON after
// ZCRCW. form Bin32 selects the 32-bit CRC.
void appendSubpacket(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data,
                     FrameEnd end, HeaderForm form, Escaper& esc);
// Eight CAN and ten backspaces.
void appendCancel(std::vector<std::uint8_t>& out);

// ---------------------------------------------------------------------------------------
// Reading a header while hunting through whatever else the line carries.
class HeaderReader {
public:
    enum class Result : std::uint8_t { None, Header, Bad, Cancelled };
    struct Event {
        Result result = Result::None;
        Header header;
        HeaderForm form = HeaderForm::Hex;
    };

    // Takes bytes until a result or the end of input; returns how many it took.
    std::size_t feed(std::span<const std::uint8_t> in, Event& ev);
    // True while nothing of a header (no '*', no CAN) has been seen.
    bool hunting() const { return state_ == State::Hunt && cans_ == 0; }
    void reset();

private:
    enum class State : std::uint8_t { Hunt, Pad, PadZdle, Bin, BinEscape, Hex };
    Result take(std::uint8_t c, Event& ev);
    Result takeBin(std::uint8_t c, Event& ev);
    Result takeHex(std::uint8_t c, Event& ev);
    Result finish(Event& ev);

    State state_ = State::Hunt;
    HeaderForm form_ = HeaderForm::Hex;
    std::array<std::uint8_t, 9> buf_{}; // type, P0..P3, up to four CRC bytes
    std::size_t len_ = 0;
    int hexHigh_ = -1; // first digit of a hex pair, or -1
    int cans_ = 0;
};

// Reading one data subpacket: unescaping, the frame end and the CRC check.
class SubpacketReader {
public:
    enum class Result : std::uint8_t { None, End, BadCrc, BadEscape, TooLong, Cancelled };

    // Begins a subpacket whose CRC follows form (Bin32: 32-bit), at most maxLen data bytes.
    // After a hex header (form Hex) the header's CR and LF come first and are skipped.
    void start(HeaderForm form, std::size_t maxLen);
    // Takes bytes until a result or the end of input; returns how many it took.
    std::size_t feed(std::span<const std::uint8_t> in, Result& r);
    std::span<const std::uint8_t> data() const { return {buf_.data(), len_}; }
    FrameEnd end() const { return end_; }

private:
    enum class State : std::uint8_t { LineEnd, Data, Escape, Crc, CrcEscape };
    Result takeEscaped(std::uint8_t c);
    Result takeCrcByte(std::uint8_t c);
    Result check();

    std::vector<std::uint8_t> buf_ = std::vector<std::uint8_t>(kMaxSubpacket);
    std::size_t len_ = 0;
    std::size_t maxLen_ = kMaxSubpacket;
    bool crc32_ = false;
    State state_ = State::Data;
    FrameEnd end_ = FrameEnd::ZCRCE;
    std::array<std::uint8_t, 4> crc_{};
    std::size_t crcLen_ = 0;
    int cans_ = 0;
};

} // namespace telvora::transfer::zmodem
