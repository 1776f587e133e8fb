// Attribute packet data.
#include "transfer/kermit/attributes.h"

#include "transfer/kermit/packet.h"

#include <cstdio>
#include <ctime>

namespace telvora::transfer::kermit {

namespace {

constexpr std::uint8_t kTagLength = '1';
constexpr std::uint8_t kTagDate = '#';

// Reads n digits at text[at]; nothing when one is not a digit or the text is short.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t n) {
    // The bounds check comes first, so the loop never reads past the text.
    if (at + n > text.size()) return std::nullopt;
    int v = 0;
    for (std::size_t k = at; k < at + n; ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        v = v * 10 + (text[k] - '0');
    }
    return v;
}

std::optional<std::uint64_t> decimal(std::string_view text) {
    // Nineteen digits stay below the 64-bit limit, so the sum cannot wrap; longer values count as
    // unknown.
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

void appendAttribute(std::vector<std::uint8_t>& out, std::uint8_t tag, const std::string& value) {
    out.push_back(tag);
    // The length goes as one character through tochar, which parseAttributes reads back with
    // unchar.
    out.push_back(tochar(static_cast<int>(value.size())));
    out.insert(out.end(), value.begin(), value.end());
}

} // namespace

std::string formatDate(std::int64_t mtime) {
    // An unknown time gives an empty string, and encodeAttributes then sends no date attribute.
    if (mtime == 0) return {};
    const std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::int64_t parseDate(std::string_view text) {
    // blank is the position of the space, or the length when there is none; 8 means "yyyymmdd" and
    // 6 "yymmdd", so yearDigits is 4 or 2.
    const std::size_t blank = std::min(text.find(' '), text.size());
    if (blank != 6 && blank != 8) return 0;
    const std::size_t yearDigits = blank - 4;
    auto year = digits(text, 0, yearDigits);
    auto month = digits(text, yearDigits, 2);
    auto day = digits(text, yearDigits + 2, 2);
    if (!year || !month || !day) return 0;
    // "700101" gives 1970 and "690101" gives 2069.
    if (yearDigits == 2) *year += *year >= 70 ? 1900 : 2000;
    int hour = 0, minute = 0, second = 0;
    if (blank < text.size()) {
        auto h = digits(text, blank + 1, 2);
        auto m = digits(text, blank + 4, 2);
        // The minutes start at blank+4 because a ':' is required at blank+3: "19990102 03:04" has
        // the hour at 9 and the minutes at 12.
        if (!h || !m || text.substr(blank + 3, 1) != ":") return 0;
        hour = *h;
        minute = *m;
        if (text.size() > blank + 6 && text[blank + 6] == ':')
            second = digits(text, blank + 7, 2).value_or(0);
    }
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || hour > 23 || minute > 59 ||
        second > 60 || *year < 1970 || *year > 9999)
        return 0;
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // The date is local time, as formatDate writes it; -1 lets mktime decide whether daylight
    // saving applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime's failure value is reported as not a date.
    return t == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(t);
}

std::vector<std::uint8_t> encodeAttributes(const Attributes& a) {
    std::vector<std::uint8_t> out;
    if (a.length) appendAttribute(out, kTagLength, std::to_string(*a.length));
    if (const std::string date = formatDate(a.mtime); !date.empty())
        appendAttribute(out, kTagDate, date);
    return out;
}

Attributes parseAttributes(std::span<const std::uint8_t> data) {
    Attributes a;
    std::size_t i = 0;
    // Each attribute needs at least its tag and its length character.
    while (i + 2 <= data.size()) {
        const std::uint8_t tag = data[i];
        const int len = unchar(data[i + 1]);
        i += 2;
        // A negative length or a value running past the end stops the reading; attributes read
        // before it are kept.
        if (len < 0 || i + static_cast<std::size_t>(len) > data.size()) break;
        const std::string_view value(reinterpret_cast<const char*>(data.data() + i),
                                     static_cast<std::size_t>(len));
        i += static_cast<std::size_t>(len);
        // Other tags are skipped by the advance above; a tag that repeats overrides the earlier
        // value.
        if (tag == kTagLength) a.length = decimal(value);
        if (tag == kTagDate) a.mtime = parseDate(value);
    }
    return a;
}

} // namespace telvora::transfer::kermit
