// Name and number rules shared by the automation server and client: names compared and
// stored in one case, and numbers read from poked text as a decimal.
#pragma once
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvora::automation {

inline std::string upperName(std::string_view s, std::size_t max) {
    std::string out(s.substr(0, max));
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

inline std::string lowerName(std::string_view s, std::size_t max) {
    std::string out(s.substr(0, max));
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Leading blanks, an optional sign, the digits that follow; no digits read 0. Saturates
// rather than overflowing on a long run of digits.
inline std::int32_t readDecimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::int64_t v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        if (v < INT32_MAX) v = v * 10 + (s[i] - '0');
    if (v > INT32_MAX) v = INT32_MAX;
    return std::int32_t(negative ? -v : v);
}

} // namespace telvora::automation
