// Rules for the names of received files.
#include "transfer/file_naming.h"

#include <cctype>
#include <string_view>

namespace telvora::transfer {

namespace {
constexpr std::string_view kNoName = "NONAME";
// The marks shortSafeName keeps besides letters and digits.
constexpr std::string_view kShortMarks = "$%'-@{}~`!#()&";

// Index of the first '.', or the length when there is none, so numberedName puts the digit at the
// end: "FOO" gives 3.
std::size_t dotPosition(std::string_view name) {
    const auto dot = name.find('.');
    return dot == std::string_view::npos ? name.size() : dot;
}
} // namespace

std::string safeBaseName(std::string_view name) {
    // Keeps only what follows the last separator: "C:\dir\a.txt" becomes "a.txt".
    const auto cut = name.find_last_of("/\\:");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;
        out.push_back(c);
    }
    if (out.size() > kMaxReceivedName) {
        out.resize(kMaxReceivedName);
        // Do not leave half of a UTF-8 sequence at the end.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        // With the continuation bytes gone, a byte with bit 7 still at the end is the lead byte of
        // that sequence, and it goes too.
        if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80)) out.pop_back();
    }
    if (out.empty() || out == "." || out == "..") return std::string(kNoName);
    return out;
}

std::string backupName(std::string_view name) {
    std::string out(name);
    if (!out.empty()) out[0] = '$';
    return out;
}

std::string shortSafeName(std::string_view name) {
    std::string kept;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // At most 11 characters are kept; the rest of the name is not looked at.
        if (kept.size() == 11) break;
        if (std::isalnum(u) || kShortMarks.find(c) != std::string_view::npos) kept.push_back(c);
    }
    if (kept.empty()) return std::string(kNoName);
    // Three or fewer characters get no dot; "abcd" becomes "a.bcd".
    if (kept.size() >= 4) kept.insert(kept.size() - 3, 1, '.');
    return kept;
}

std::optional<std::string> numberedName(std::string_view name, int digit) {
    if (digit < 1 || digit > 9) return std::nullopt;
    std::string out(name);
    const std::size_t dot = dotPosition(out);
    const char d = static_cast<char>('0' + digit);
    // A dot at 8 or later means at least 8 characters, so out[7] exists: "LONGNAME.TXT" with digit
    // 2 gives "LONGNAM2.TXT", while "FOO.TXT" with 1 gives "FOO1.TXT".
    if (dot >= 8)
        out[7] = d;
    else
        out.insert(dot, 1, d);
    return out;
}

} // namespace telvora::transfer
