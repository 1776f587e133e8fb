// The UTF-8 stream decoder and the table of wide characters.
#include "terminal/utf8_stream.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace telvora::terminal {

Utf8Stream::Out Utf8Stream::start(std::uint8_t b) {
    Out o;
    if (b < 0x80) {
        o.chars[o.count++] = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
        need_ = 1, code_ = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need_ = 2, code_ = b & 0x0F;
        if (b == 0xE0) lower_ = 0xA0; // below: overlong
        if (b == 0xED) upper_ = 0x9F; // above: surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need_ = 3, code_ = b & 0x07;
        if (b == 0xF0) lower_ = 0x90; // below: overlong
        if (b == 0xF4) upper_ = 0x8F; // above: beyond U+10FFFF
    } else {
        o.chars[o.count++] = kReplacementChar; // a lone continuation, C0, C1, F5..FF
    }
    return o;
}

Utf8Stream::Out Utf8Stream::feed(std::uint8_t b) {
    if (need_ == 0) return start(b);
    if (b < lower_ || b > upper_) {
        need_ = 0;
        lower_ = 0x80, upper_ = 0xBF;
        Out o = start(b);
        if (o.count == 1) o.chars[1] = o.chars[0];
        o.chars[0] = kReplacementChar;
        o.count = o.count == 1 ? 2 : 1;
        return o;
    }
    lower_ = 0x80, upper_ = 0xBF;
    code_ = (code_ << 6) | (b & 0x3F);
    Out o;
    if (--need_ == 0) o.chars[o.count++] = code_;
    return o;
}

namespace {
struct Range {
    char32_t first, last;
};
// East Asian Wide and Fullwidth blocks and the emoji presentation ranges, sorted.
constexpr std::array<Range, 27> kWide{{
    {0x1100, 0x115F},   // Hangul Jamo initials
    {0x231A, 0x231B},   // watch, hourglass
    {0x2329, 0x232A},   // angle brackets
    {0x23E9, 0x23EC},   // media buttons
    {0x23F0, 0x23F0},   // alarm clock
    {0x23F3, 0x23F3},   // hourglass flowing
    {0x25FD, 0x25FE},   // small squares
    {0x2614, 0x2615},   // umbrella, hot beverage
    {0x2648, 0x2653},   // zodiac
    {0x26A1, 0x26A1},   // high voltage
    {0x26AA, 0x26AB},   // circles
    {0x26BD, 0x26BE},   // balls
    {0x2705, 0x2705},   // check mark
    {0x274C, 0x274C},   // cross mark
    {0x2E80, 0x303E},   // CJK radicals .. CJK symbols and punctuation
    {0x3041, 0x33FF},   // Hiragana .. CJK compatibility
    {0x3400, 0x4DBF},   // CJK extension A
    {0x4E00, 0xA4CF},   // CJK unified ideographs .. Yi
    {0xAC00, 0xD7A3},   // Hangul syllables
    {0xF900, 0xFAFF},   // CJK compatibility ideographs
    {0xFE30, 0xFE4F},   // CJK compatibility forms
    {0xFF00, 0xFF60},   // full-width forms
    {0xFFE0, 0xFFE6},   // full-width signs
    {0x1F300, 0x1F64F}, // pictographs, emoticons
    {0x1F680, 0x1F6FF}, // transport and map symbols
    {0x1F900, 0x1F9FF}, // supplemental pictographs
    {0x20000, 0x3FFFD}, // CJK extensions B..
}};

} // namespace

int cellWidth(char32_t c) {
    if (c < kWide.front().first) return 1;
    auto it = std::upper_bound(kWide.begin(), kWide.end(), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return c <= std::prev(it)->last ? 2 : 1;
}

} // namespace telvora::terminal
