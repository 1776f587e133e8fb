// Text form of session record fields.
#include "session/field_text.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace telvora::session {
namespace {

// Copies at most size bytes and stops at the first NUL, so bytes after a string's terminator never
// reach the text. A backslash is doubled, bytes 0x20..0x7E pass through, and every other byte
// becomes "\x" with two upper-case hex digits. For example, byte 0xE9 gives "\xE9" and a tab gives
// "\x09".
std::string EscapeText(const char* p, std::size_t size) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < size && p[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == '\\')
            s += "\\\\";
        else if (c >= 0x20 && c < 0x7F)
            s += static_cast<char>(c);
        else
            s += {'\\', 'x', hex[c >> 4], hex[c & 15]};
    }
    return s;
}

// Reverses EscapeText, appending to out. On failure out may already hold a partial result, which
// ParseField discards because it passes a local string.
bool UnescapeText(std::string_view v, std::string& out, std::string& error) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        if (i + 1 < v.size() && v[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        unsigned byte = 0;
        // The i + 3 bound makes sure both hex digits exist, and from_chars must consume exactly
        // those two. So "\x4" at the end or "\xG1" fall through to the error. A decoded 00 is
        // refused because it would cut the stored string short.
        if (i + 3 < v.size() && v[i + 1] == 'x' &&
            std::from_chars(v.data() + i + 2, v.data() + i + 4, byte, 16).ptr == v.data() + i + 4 &&
            byte != 0) {
            out += static_cast<char>(byte);
            i += 3;
            continue;
        }
        error = "bad escape (use \\\\ or \\xNN with NN not 00)";
        return false;
    }
    return true;
}

// Inclusive bounds for one element of a numeric field.
struct Limits {
    long min, max;
};

// A range given in the field table wins. Otherwise the element type's own range applies, and any
// kind that is not a 16-bit kind gets the byte range 0..255.
Limits LimitsOf(const FieldInfo& f) {
    if (f.hasRange()) return {f.min, f.max};
    switch (f.kind) {
    case FieldKind::Int16:
    case FieldKind::Int16s: return {-32768, 32767};
    case FieldKind::Word: return {0, 65535};
    default: return {0, 255};
    }
}

// The whole item must be a decimal number: from_chars accepts a leading minus but no plus sign or
// spaces. So "300 " fails because p stops at the space, and "70000" for a Word field then fails
// the range check.
bool ParseNumber(std::string_view v, Limits lim, long& out, std::string& error) {
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
        error = "\"" + std::string(v) + "\" is not a number";
        return false;
    }
    if (out < lim.min || out > lim.max) {
        error = std::to_string(out) + " is outside " + std::to_string(lim.min) + ".." +
                std::to_string(lim.max);
        return false;
    }
    return true;
}

std::size_t ElementSize(const FieldInfo& f) {
    return IsWordKind(f.kind) ? 2 : 1;
}

long ReadElement(const FieldInfo& f, const void* p, std::size_t i) {
    switch (f.kind) {
    case FieldKind::Int16:
    case FieldKind::Int16s: return static_cast<const std::int16_t*>(p)[i];
    case FieldKind::Word: return static_cast<const std::uint16_t*>(p)[i];
    default: return static_cast<const std::uint8_t*>(p)[i];
    }
}

// The conversion to uint16_t is modular, so an Int16 value of -1 stores 0xFFFF, which ReadElement
// reads back as -1. Range checking is left to the caller.
void WriteElement(const FieldInfo& f, void* p, std::size_t i, long v) {
    if (ElementSize(f) == 2)
        static_cast<std::uint16_t*>(p)[i] = static_cast<std::uint16_t>(v);
    else
        static_cast<std::uint8_t*>(p)[i] = static_cast<std::uint8_t>(v);
}

// Keeps empty items, so "1,,2" gives three items and "" gives one empty item; ParseNumber then
// rejects the empty ones.
std::vector<std::string_view> SplitList(std::string_view v) {
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;) {
        const auto comma = v.find(',', start);
        items.push_back(v.substr(start, comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

} // namespace

// Numeric fields print every element, comma-separated. The element count is the field size divided
// by the element size, for example 12 numbers for a 24-byte Int16 field.
std::string FormatField(const FieldInfo& f, const SessionRecord& r) {
    const void* p = f.storage(r);
    if (f.kind == FieldKind::Text) return EscapeText(static_cast<const char*>(p), f.size);
    std::string s;
    const std::size_t n = f.size / ElementSize(f);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ',';
        s += std::to_string(ReadElement(f, p, i));
    }
    return s;
}

bool ParseField(const FieldInfo& f, std::string_view value, SessionRecord& r, std::string& error) {
    void* p = f.storage(r);
    if (f.kind == FieldKind::Text) {
        std::string text;
        if (!UnescapeText(value, text, error)) return false;
        // One byte is kept for the terminator: a 20-byte field takes at most 19 characters.
        if (text.size() >= f.size) {
            error = "at most " + std::to_string(f.size - 1) + " characters";
            return false;
        }
        // The whole field is cleared first, so no bytes from an earlier, longer string survive
        // after the new terminator.
        std::memset(p, 0, f.size);
        std::memcpy(p, text.data(), text.size());
        return true;
    }
    const std::size_t n = f.size / ElementSize(f);
    const auto items = SplitList(value);
    if (items.size() != n) {
        error = "needs " + std::to_string(n) + (n == 1 ? " number" : " comma-separated numbers");
        return false;
    }
    // Every item is parsed and range-checked before any is written, so a bad third item leaves r
    // unchanged.
    std::vector<long> values(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!ParseNumber(items[i], LimitsOf(f), values[i], error)) return false;
    for (std::size_t i = 0; i < n; ++i)
        WriteElement(f, p, i, values[i]);
    return true;
}

} // namespace telvora::session
