// Number built-ins: reading and writing integers in bases 10, 16, 8 and 2, ABS(, and the
// two check values CHKSUM( and CRC(. Arithmetic is 32-bit and wraps.
#include "macro/core_builtins.h"
#include "macro/text_buffer.h"

#include <cstdint>

namespace telvora::macro {

namespace {

using R = StepResult;

// VALINT(: leading blanks, an optional sign, then decimal digits up to any other character.
std::int32_t valueDecimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint32_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10u + std::uint32_t(s[i] - '0');
    return std::int32_t(negative ? 0u - v : v);
}

// VALHEX( VALOCT( VALBIN(: every character from the last to the first times the next power
// of the base; a letter counts its place in the alphabet plus 9, whatever the base, so
// "102" in base 2 is 6. Characters that are neither digit nor letter count 0.
std::int32_t valueInBase(std::string_view s, std::uint32_t base) {
    std::uint32_t sum = 0, power = 1;
    for (std::size_t i = s.size(); i-- > 0; power *= base) {
        const char ch = s[i];
        std::uint32_t digit = 0;
        if (ch >= '0' && ch <= '9')
            digit = std::uint32_t(ch - '0');
        else if (ch >= 'A' && ch <= 'Z')
            digit = std::uint32_t(ch - 'A' + 10);
        else if (ch >= 'a' && ch <= 'z')
            digit = std::uint32_t(ch - 'a' + 10);
        sum += digit * power;
    }
    return std::int32_t(sum);
}

// Base 16, 8 or 2 of the 32-bit unsigned value; base 10 with a minus sign.
R writeInBase(BuiltinCall& c, unsigned base) {
    const std::int32_t n = c.intArg(0);
    std::uint32_t v = base == 10 && n < 0 ? 0u - std::uint32_t(n) : std::uint32_t(n);
    char digits[40];
    std::size_t k = 0;
    do {
        digits[k++] = "0123456789abcdef"[v % base];
        v /= base;
    } while (v != 0);
    TextBuffer out;
    if (base == 10 && n < 0) out.add('-');
    while (k > 0)
        out.add(digits[--k]);
    c.setResult(out.view());
    return R::Next;
}

std::int32_t checksum(std::string_view s) {
    std::uint32_t sum = 0;
    for (char ch : s)
        sum += std::uint32_t(std::int32_t(std::int8_t(ch)));
    return std::int32_t(sum);
}

// CRC-16 with the polynomial 0x1021 (as the XModem CRC), bit by bit, most significant
// first, register starting at 0 and no zero bytes appended: the PC-to-PC check value.
std::int32_t crc(std::string_view s) {
    std::uint32_t reg = 0;
    for (char ch : s) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = (reg & 0x8000u) != 0;
            reg = ((reg << 1) | ((std::uint8_t(ch) >> bit) & 1u)) & 0xFFFFu;
            if (top) reg ^= 0x1021u;
        }
    }
    return std::int32_t(reg);
}

template <class F> void intOfString(Builtins& b, Op op, F f) {
    b.set(op, [f](BuiltinCall& c) {
        c.setResult(f(c.stringArg(0)));
        return R::Next;
    });
}

} // namespace

void registerNumberBuiltins(Builtins& b) {
    intOfString(b, Op::ValInt, valueDecimal);
    intOfString(b, Op::ValHex, [](std::string_view s) { return valueInBase(s, 16); });
    intOfString(b, Op::ValOct, [](std::string_view s) { return valueInBase(s, 8); });
    intOfString(b, Op::ValBin, [](std::string_view s) { return valueInBase(s, 2); });
    intOfString(b, Op::ChkSum, checksum);
    intOfString(b, Op::Crc, crc);
    b.set(Op::StrInt, [](BuiltinCall& c) { return writeInBase(c, 10); });
    b.set(Op::StrHex, [](BuiltinCall& c) { return writeInBase(c, 16); });
    b.set(Op::StrOct, [](BuiltinCall& c) { return writeInBase(c, 8); });
    b.set(Op::StrBin, [](BuiltinCall& c) { return writeInBase(c, 2); });
    b.set(Op::Abs, [](BuiltinCall& c) {
        const std::int32_t n = c.intArg(0);
        c.setResult(n < 0 ? std::int32_t(0u - std::uint32_t(n)) : n); // -2^31 stays itself
        return R::Next;
    });
}

} // namespace telvora::macro
