// ZFILE data: building and bounded parsing.
#include "transfer/zmodem/file_info.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace telvora::transfer::zmodem {

namespace {

void appendText(std::vector<std::uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
}

std::string toOctal(std::uint64_t v) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + (v & 7)));
        v >>= 3;
    } while (v != 0);
    return s;
}

// Reads an unsigned number in base 8 or 10 from data at i; nothing when there are no
// digits or the value does not fit in limit.
std::optional<std::uint64_t> readNumber(std::span<const std::uint8_t> data, std::size_t& i,
                                        unsigned base, std::uint64_t limit) {
    while (i < data.size() && data[i] == ' ')
        ++i;
    std::uint64_t v = 0;
    bool any = false, fits = true;
    for (; i < data.size(); ++i) {
        const unsigned d = data[i] - '0';
        if (data[i] < '0' || d >= base) break;
        any = true;
        if (v > (limit - d) / base) fits = false;
        if (fits) v = v * base + d;
    }
    if (!any || !fits) return std::nullopt;
    return v;
}

} // namespace

std::vector<std::uint8_t> buildFileInfo(const FileInfo& info) {
    std::vector<std::uint8_t> out;
    std::string name = info.name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    appendText(out, name);
    out.push_back(0);
    appendText(out, std::to_string(info.size.value_or(0)));
    out.push_back(' ');
    appendText(out, toOctal(info.mtime > 0 ? static_cast<std::uint64_t>(info.mtime) : 0));
    out.push_back(0);
    return out;
}

std::optional<FileInfo> parseFileInfo(std::span<const std::uint8_t> data) {
    const auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
    const auto nameLen = static_cast<std::size_t>(nul - data.begin());
    if (nameLen == 0) return std::nullopt;
    FileInfo info;
    info.name.assign(data.begin(), data.begin() + std::min(nameLen, kMaxNameLength));
    if (nul == data.end()) return info;
    std::size_t i = nameLen + 1;
    info.size = readNumber(data, i, 10, UINT64_MAX / 2);
    if (info.size && i < data.size() && data[i] == ' ') {
        // Seconds since 1970 in octal; more than 2^40 (about year 36812) is no time.
        if (auto t = readNumber(data, i, 8, std::uint64_t{1} << 40))
            info.mtime = static_cast<std::int64_t>(*t);
    }
    return info;
}

} // namespace telvora::transfer::zmodem
