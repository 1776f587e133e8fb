// ZModem headers and data subpackets: encoders and incremental readers.
#include "transfer/zmodem/frame.h"

#include "base/crc16.h"
#include "base/crc32.h"

namespace telvora::transfer::zmodem {

namespace {

// Lower-case digits only, matching what hexValue accepts on input.
constexpr char kHexDigits[] = "0123456789abcdef";
// The CRC-32 register after data followed by its own (inverted, low byte first) CRC.
constexpr std::uint32_t kCrc32Residue = 0xDEBB20E3u;

// XON and XOFF are matched with either parity bit. Readers drop them wherever they appear, since
// the link may insert them.
bool isFlowControl(std::uint8_t c) {
    return (c & 0x7f) == XON || (c & 0x7f) == XOFF;
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1; // upper case is not ZModem's hex
}

// High nibble first: 0x3a becomes '3' then 'a'.
void appendHex(std::vector<std::uint8_t>& out, std::uint8_t b) {
    out.push_back(static_cast<std::uint8_t>(kHexDigits[b >> 4]));
    out.push_back(static_cast<std::uint8_t>(kHexDigits[b & 15]));
}

std::array<std::uint8_t, 5> headerBytes(const Header& h) {
    // The bytes go out in p's order. Header::at puts the position's low byte first, and
    // Header::flags puts ZF3 first and ZF0 last.
    return {static_cast<std::uint8_t>(h.type), h.p[0], h.p[1], h.p[2], h.p[3]};
}

// The byte a ZDLE escape stands for, or -1 when c is no escape ('h'..'k' are frame ends).
int unescape(std::uint8_t c) {
    if (c == ZRUB0) return 0x7f;
    if (c == ZRUB1) return 0xff;
    // Here, byte c is an escape when its 0x60 bits equal 0x40 (0x40–0x5f or 0xc0–0xdf). Example:
    // ZDLE followed by 'X' (0x58) stands for 0x18. 'h'..'k' have both bits set and so return -1.
    if ((c & 0x60) == 0x40) return c ^ 0x40;
    return -1;
}

bool isFrameEnd(std::uint8_t c) {
    // Relies on the frame-end codes forming one contiguous range from ZCRCE to ZCRCW.
    return c >= static_cast<std::uint8_t>(FrameEnd::ZCRCE) &&
           c <= static_cast<std::uint8_t>(FrameEnd::ZCRCW);
}

} // namespace

// --- Header ----------------------------------------------------------------------------

Header Header::at(FrameType t, std::uint32_t position) {
    Header h;
    h.type = t;
    // Little-endian: position 0x12345678 gives p = 78 56 34 12, and position() reverses it.
    for (int i = 0; i < 4; ++i)
        h.p[i] = static_cast<std::uint8_t>(position >> (8 * i));
    return h;
}

Header Header::flags(FrameType t, std::uint8_t zf0, std::uint8_t zf1, std::uint8_t zf2,
                     std::uint8_t zf3) {
    Header h;
    h.type = t;
    // Reversed order, so ZF0 sits in p[3], the last byte of the header.
    h.p = {zf3, zf2, zf1, zf0};
    return h;
}

std::uint32_t Header::position() const {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// --- Escaper ---------------------------------------------------------------------------

Escaper::Escaper() {
    setEscapeControls(false);
}

void Escaper::setEscapeControls(bool on) {
    escapeCtl_ = on;
    for (int b = 0; b < 256; ++b)
        rule_[b] = (on && (b & 0x60) == 0) ? Always : Plain;
    // ZDLE, DLE, XON and XOFF are escaped in both parities whatever the setting.
    for (std::uint8_t b : {ZDLE, DLE, XON, XOFF})
        rule_[b] = rule_[b | 0x80] = Always;
    if (!on) rule_[CR] = rule_[CR | 0x80] = AfterAt;
}

void Escaper::put(std::vector<std::uint8_t>& out, std::uint8_t b) {
    const std::uint8_t r = rule_[b];
    // last_ holds the byte actually written. A CR following '@' is sent as ZDLE 'M', and the 'M'
    // then becomes last_.
    if (r == Always || (r == AfterAt && (last_ & 0x7f) == '@')) {
        out.push_back(ZDLE);
        b ^= 0x40;
    }
    out.push_back(b);
    last_ = b;
}

void Escaper::put(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    const std::size_t start = out.size();
    // Worst case first: every byte escaped doubles the size. The buffer is then trimmed to what
    // was written, with the same rules as the single-byte put.
    out.resize(start + 2 * bytes.size());
    std::uint8_t* w = out.data() + start;
    std::uint8_t last = last_;
    for (std::uint8_t b : bytes) {
        const std::uint8_t r = rule_[b];
        if (r != Plain && (r == Always || (last & 0x7f) == '@')) {
            *w++ = ZDLE;
            b ^= 0x40;
        }
        *w++ = b;
        last = b;
    }
    last_ = last;
    out.resize(static_cast<std::size_t>(w - out.data()));
}

void Escaper::putRaw(std::vector<std::uint8_t>& out, std::uint8_t b) {
    out.push_back(b);
    // Raw bytes still update last_, so a CR right after them is judged on what went out.
    last_ = b;
}

// --- Encoders --------------------------------------------------------------------------

void appendHexHeader(std::vector<std::uint8_t>& out, const Header& h) {
    const auto bytes = headerBytes(h);
    // The CRC-16 is sent high byte first, in hex like the header bytes, giving 14 digits after
    // ZPAD ZPAD ZDLE ZHEX.
    const std::uint16_t crc = base::crc16(bytes);
    out.insert(out.end(), {ZPAD, ZPAD, ZDLE, ZHEX});
    for (std::uint8_t b : bytes)
        appendHex(out, b);
    appendHex(out, static_cast<std::uint8_t>(crc >> 8));
    appendHex(out, static_cast<std::uint8_t>(crc));
    out.push_back(CR);
    out.push_back(LF);
    // Every hex header except ZFIN ends with an XON after its CR LF.
    if (h.type != FrameType::ZFIN) out.push_back(XON);
}

void appendBinHeader(std::vector<std::uint8_t>& out, const Header& h, HeaderForm form,
                     Escaper& esc) {
    const auto bytes = headerBytes(h);
    // The frame start goes out unescaped and the header body is escaped. CRC-32 goes out low byte
    // first and CRC-16 high byte first, the orders the readers check.
    esc.putRaw(out, ZPAD);
    esc.putRaw(out, ZDLE);
    if (form == HeaderForm::Bin32) {
        esc.putRaw(out, ZBIN32);
        esc.put(out, bytes);
        const std::uint32_t crc = base::crc32(bytes);
        for (int i = 0; i < 4; ++i)
            esc.put(out, static_cast<std::uint8_t>(crc >> (8 * i)));
        return;
    }
    esc.putRaw(out, ZBIN);
    esc.put(out, bytes);
    const std::uint16_t crc = base::crc16(bytes);
    esc.put(out, static_cast<std::uint8_t>(crc >> 8));
    esc.put(out, static_cast<std::uint8_t>(crc));
}

void appendSubpacket(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data,
                     FrameEnd end, HeaderForm form, Escaper& esc) {
    const auto e = static_cast<std::uint8_t>(end);
    esc.put(out, data);
    esc.putRaw(out, ZDLE);
    esc.putRaw(out, e);
    if (form == HeaderForm::Bin32) {
        // The frame-end byte is part of the CRC though it is sent raw after ZDLE. The CRC-32
        // register is inverted only after that byte has been added.
        const std::uint32_t crc = ~base::crc32Update(base::crc32Register(data), e);
        for (int i = 0; i < 4; ++i)
            esc.put(out, static_cast<std::uint8_t>(crc >> (8 * i)));
    } else {
        const std::uint16_t crc = base::crc16Update(base::crc16(data), e);
        esc.put(out, static_cast<std::uint8_t>(crc >> 8));
        esc.put(out, static_cast<std::uint8_t>(crc));
    }
    // ZCRCW, the end that waits for an answer, is followed by an XON.
    if (end == FrameEnd::ZCRCW) esc.putRaw(out, XON);
}

void appendCancel(std::vector<std::uint8_t>& out) {
    // The CAN run is followed by backspaces.
    out.insert(out.end(), kCancelCans, CAN);
    out.insert(out.end(), kCancelBackspaces, BS);
}

// --- HeaderReader ----------------------------------------------------------------------

void HeaderReader::reset() {
    state_ = State::Hunt;
    len_ = 0;
    hexHigh_ = -1;
    cans_ = 0;
}

std::size_t HeaderReader::feed(std::span<const std::uint8_t> in, Event& ev) {
    ev.result = Result::None;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Stops at the first byte that yields a result and returns how many bytes were used,
        // including that one, so the caller can pass the rest on, for example to a
        // SubpacketReader.
        const Result r = take(in[i], ev);
        if (r != Result::None) {
            ev.result = r;
            return i + 1;
        }
    }
    return in.size();
}

HeaderReader::Result HeaderReader::take(std::uint8_t c, Event& ev) {
    if (c == CAN) {
        // CANs are counted in every state. Any other byte clears the count, so only an unbroken
        // run of kCansInHunt cancels.
        if (++cans_ >= kCansInHunt) {
            reset();
            return Result::Cancelled;
        }
    } else {
        cans_ = 0;
    }
    switch (state_) {
    case State::Hunt:
        // A single ZPAD is enough to begin. Further ZPADs keep the reader waiting for ZDLE, and
        // the byte after ZDLE chooses the form.
        if (c == ZPAD) state_ = State::Pad;
        return Result::None;
    case State::Pad:
        state_ = c == ZDLE ? State::PadZdle : c == ZPAD ? State::Pad : State::Hunt;
        return Result::None;
    case State::PadZdle:
        len_ = 0;
        hexHigh_ = -1;
        switch (c) {
        case ZBIN: form_ = HeaderForm::Bin16, state_ = State::Bin; break;
        case ZBIN32: form_ = HeaderForm::Bin32, state_ = State::Bin; break;
        case ZHEX: form_ = HeaderForm::Hex, state_ = State::Hex; break;
        case ZPAD: state_ = State::Pad; break;
        default: state_ = State::Hunt; break;
        }
        return Result::None;
    case State::Bin:
    case State::BinEscape: return takeBin(c, ev);
    case State::Hex: return takeHex(c, ev);
    }
    return Result::None;
}

HeaderReader::Result HeaderReader::takeBin(std::uint8_t c, Event& ev) {
    if (state_ == State::Bin) {
        if (c == ZDLE) {
            state_ = State::BinEscape;
            return Result::None;
        }
        if (isFlowControl(c)) return Result::None;
    } else {
        if (c == CAN || isFlowControl(c)) return Result::None; // a CAN run is counted above
        const int v = unescape(c);
        if (v < 0) {
            state_ = State::Hunt;
            // An invalid escape inside a binary header makes the header unreadable, and the reader
            // returns to hunting.
            return Result::Bad;
        }
        c = static_cast<std::uint8_t>(v);
        state_ = State::Bin;
    }
    buf_[len_++] = c;
    // Five header bytes plus a 2-byte CRC, or plus 4 for Bin32.
    const std::size_t need = form_ == HeaderForm::Bin32 ? 9 : 7;
    return len_ == need ? finish(ev) : Result::None;
}

HeaderReader::Result HeaderReader::takeHex(std::uint8_t c, Event& ev) {
    // Parity is ignored in hex, so both XON forms are skipped here.
    c &= 0x7f;
    if (c == XON || c == XOFF) return Result::None;
    const int v = hexValue(c);
    if (v < 0) {
        // A ZPAD restarts in Pad, so a header directly behind a broken one is still caught.
        state_ = c == ZPAD ? State::Pad : State::Hunt;
        return Result::Bad;
    }
    if (hexHigh_ < 0) {
        hexHigh_ = v;
        return Result::None;
    }
    // Two digits make each byte, so 7 bytes take 14 digits. The CR LF and XON after them are left
    // for the next reader.
    buf_[len_++] = static_cast<std::uint8_t>(hexHigh_ << 4 | v);
    hexHigh_ = -1;
    return len_ == 7 ? finish(ev) : Result::None;
}

HeaderReader::Result HeaderReader::finish(Event& ev) {
    state_ = State::Hunt;
    const std::span<const std::uint8_t> all(buf_.data(), len_);
    // The received CRC is run through the check along with the data. CRC-16 over data plus its
    // high-byte-first CRC gives 0, and CRC-32 gives the fixed residue.
    const bool good = form_ == HeaderForm::Bin32 ? base::crc32Register(all) == kCrc32Residue
                                                 : base::crc16(all) == 0;
    if (!good) return Result::Bad;
    ev.header.type = static_cast<FrameType>(buf_[0]);
    // p is copied in wire order, so position() and the flag positions read it as the encoder wrote
    // it.
    ev.header.p = {buf_[1], buf_[2], buf_[3], buf_[4]};
    ev.form = form_;
    return Result::Header;
}

// --- SubpacketReader -------------------------------------------------------------------

void SubpacketReader::start(HeaderForm form, std::size_t maxLen) {
    crc32_ = form == HeaderForm::Bin32;
    // The caller's limit is clamped to the buffer, so TooLong fires before buf_ can overflow.
    maxLen_ = maxLen < buf_.size() ? maxLen : buf_.size();
    len_ = 0;
    crcLen_ = 0;
    cans_ = 0;
    // After a hex header, its trailing CR and LF must be skipped before the data.
    state_ = form == HeaderForm::Hex ? State::LineEnd : State::Data;
}

std::size_t SubpacketReader::feed(std::span<const std::uint8_t> in, Result& r) {
    r = Result::None;
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        if (state_ == State::LineEnd) {
            // The CR (and LF) ending a hex header, either parity; anything else is data.
            const std::uint8_t c = in[i] & 0x7f;
            if (c == CR || c == LF) ++i;
            // A CR is skipped and the reader stays in this state. An LF is skipped and data
            // begins. Any other byte begins the data without being consumed.
            if (c != CR) state_ = State::Data;
            continue;
        }
        if (state_ == State::Data) {
            // The common case: plain data bytes, copied in a tight loop.
            while (i < n) {
                const std::uint8_t c = in[i];
                if (c == ZDLE || isFlowControl(c)) break;
                // The limit is checked before storing. The returned count includes the byte that
                // overflowed.
                if (len_ == maxLen_) {
                    r = Result::TooLong;
                    return i + 1;
                }
                buf_[len_++] = c;
                ++i;
            }
            if (i == n) break;
            const std::uint8_t c = in[i++];
            if (c == ZDLE) {
                state_ = State::Escape;
                // ZDLE has the same value as CAN, so it opens the count at 1. A flow-control byte
                // that stops the tight loop is consumed and dropped.
                cans_ = 1;
            }
            continue;
        }
        const std::uint8_t c = in[i++];
        if (state_ == State::Crc) {
            if (c == ZDLE) {
                state_ = State::CrcEscape;
                cans_ = 1;
            } else if (!isFlowControl(c)) {
                // Unescaped CRC bytes are taken as they come; escaped ones pass through CrcEscape
                // and takeEscaped.
                r = takeCrcByte(c);
            }
        } else {
            r = takeEscaped(c);
        }
        if (r != Result::None) return i;
    }
    return n;
}

SubpacketReader::Result SubpacketReader::takeEscaped(std::uint8_t c) {
    // The run counts the opening ZDLE, so kCansInData includes it.
    if (c == CAN) return ++cans_ >= kCansInData ? Result::Cancelled : Result::None;
    if (cans_ > 1) return Result::BadEscape; // ZDLE CAN ... is no escape
    if (isFlowControl(c)) return Result::None;
    // Frame ends are accepted only after a data ZDLE. Inside the CRC, 'h'..'k' fail unescape and
    // give BadEscape.
    if (state_ == State::Escape && isFrameEnd(c)) {
        end_ = static_cast<FrameEnd>(c);
        state_ = State::Crc;
        return Result::None;
    }
    const int v = unescape(c);
    // Only an escaped data byte can overflow here. An escaped CRC byte never touches buf_.
    if (v < 0 || (state_ == State::Escape && len_ == maxLen_))
        return v < 0 ? Result::BadEscape : Result::TooLong;
    if (state_ == State::CrcEscape) {
        state_ = State::Crc;
        return takeCrcByte(static_cast<std::uint8_t>(v));
    }
    buf_[len_++] = static_cast<std::uint8_t>(v);
    state_ = State::Data;
    return Result::None;
}

SubpacketReader::Result SubpacketReader::takeCrcByte(std::uint8_t c) {
    crc_[crcLen_++] = c;
    // Two raw CRC bytes, or four for CRC-32, trigger the check.
    return crcLen_ == (crc32_ ? 4u : 2u) ? check() : Result::None;
}

SubpacketReader::Result SubpacketReader::check() {
    // Only the state is reset. len_ and the buffer keep the data, and crcLen_ is cleared only by
    // start(), which must run before the next subpacket.
    state_ = State::Data;
    const auto e = static_cast<std::uint8_t>(end_);
    const std::span<const std::uint8_t> crc(crc_.data(), crcLen_);
    bool good;
    if (crc32_)
        good = base::crc32Register(crc, base::crc32Update(base::crc32Register(data()), e)) ==
               kCrc32Residue;
    else
        good = base::crc16(crc, base::crc16Update(base::crc16(data()), e)) == 0;
    // End carries the subpacket's frame-end kind in end_, which the caller reads to decide what
    // follows.
    return good ? Result::End : Result::BadCrc;
}

} // namespace telvora::transfer::zmodem
