// DOS names, wildcards, dates and case-insensitive lookup.
#include "platform/dos_names.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace telvora::platform {

namespace {

// Bounds both lengths in wildcardMatch, which keeps the (P+1) x (N+1) table work of matchAll
// limited.
constexpr std::size_t kMaxMatchLength = 1024;

// dp over (pattern position, name position); O(pattern x name), no backtracking blow-up.
bool matchAll(std::string_view p, std::string_view n) {
    // next holds the results for pattern suffix i+1 against every name suffix j, and cur those for
    // suffix i. Rows are built from the end of the pattern backwards, so only two rows are kept.
    const std::size_t P = p.size(), N = n.size();
    std::vector<char> next(N + 1, 0), cur(N + 1, 0);
    next[N] = 1; // empty pattern matches the empty rest
    for (std::size_t i = P; i-- > 0;) {
        for (std::size_t j = N + 1; j-- > 0;) {
            bool more = j < N;
            bool m = false;
            switch (p[i]) {
            // '*' either matches nothing (next[j]) or eats one more character and stays
            // (cur[j+1]). cur[j+1] is already filled because j runs downward. Here '*' may also
            // eat a '.'.
            case '*': m = next[j] || (more && cur[j + 1]); break;
            case '?':
                // '?' eats one character that is not a dot, or matches nothing at the end of the
                // name or just before a dot. For "A?.TXT" against "A.TXT": at j=1, n[1] is '.', so
                // '?' takes next[1] and the match goes on.
                m = (more && n[j] != '.' && next[j + 1]) || ((!more || n[j] == '.') && next[j]);
                break;
            default: m = more && asciiLower(p[i]) == asciiLower(n[j]) && next[j + 1]; break;
            }
            cur[j] = m;
        }
        std::swap(cur, next);
    }
    return next[0];
}

// Bytes 128..255 are the code page's letters and signs, which DOS names may hold.
bool isDosNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // Any byte of 0x80 or above is accepted without checking which code page it belongs to.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    return std::string_view("$%'-_@~`!(){}^#&").find(c) != std::string_view::npos;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat, so a symbolic link whose target is gone still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    if (dir.back() == '/') return dir + std::string(name);
    return dir + "/" + std::string(name);
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.size() > kMaxMatchLength || name.size() > kMaxMatchLength) return false;
    if (matchAll(pattern, name)) return true;
    // The retries below apply only to names without a dot. "*.*" is retried as "*", so it matches
    // "README", and "FOO." is retried as "FOO", so it matches "FOO". "." and ".." are never
    // stripped.
    bool nameHasDot = name.find('.') != std::string_view::npos;
    if (nameHasDot) return false;
    if (pattern.ends_with(".*")) return matchAll(pattern.substr(0, pattern.size() - 2), name);
    if (pattern.ends_with(".") && pattern != "." && pattern != "..")
        return matchAll(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

// The directory part is dropped first, so "DIR.X/FILE" gives "" rather than "X/FILE".
std::string_view extensionOf(std::string_view name) {
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool hasExtension(std::string_view name, std::string_view extension) {
    if (extension.starts_with('.')) extension.remove_prefix(1);
    return equalsIgnoreCase(extensionOf(name), extension);
}

bool isValid83(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    // "NAME." with an empty extension is refused. A second dot lands in ext and fails
    // isDosNameChar.
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!isDosNameChar(c)) return false;
    for (char c : ext)
        if (!isDosNameChar(c)) return false;
    return true;
}

DosDateTime toDosDateTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    // 0x0021 packs month 1 and day 1 with a year offset of 0.
    if (year < 1980) return {0x0021, 0}; // 1980-01-01 00:00:00
    if (year > 2107)
        return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
                static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    DosDateTime d;
    d.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    d.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) |
                                        (std::min(tm.tm_sec, 59) / 2));
    return d;
}

std::optional<std::time_t> fromDosDateTime(DosDateTime d) {
    // The 7-bit year offset spans 1980..2107 and needs no check.
    int year = 1980 + (d.date >> 9);
    int month = (d.date >> 5) & 0x0F;
    int day = d.date & 0x1F;
    int hour = d.time >> 11;
    int minute = (d.time >> 5) & 0x3F;
    int second = (d.time & 0x1F) * 2;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies on that local date.
    tm.tm_isdst = -1;
    std::time_t t = mktime(&tm);
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != day || tm.tm_mon != month - 1)
        return std::nullopt; // mktime moved an impossible day (30 February) into March
    return t;
}

std::optional<std::string> findInDirectory(const std::string& dir, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    // Fast path: when the exact name exists, no directory scan is made. Names containing '/' were
    // refused above, so the lookup stays inside dir.
    if (exists(join(dir.empty() ? "." : dir, name))) return std::string(name);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
        // When several entries differ only in case, the first one in readdir order wins.
        if (equalsIgnoreCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

std::string normalizePath(std::string_view typed) {
    std::string out;
    // A leading backslash makes the path absolute just as '/' does. ".." components pass through
    // unchanged.
    bool absolute = !typed.empty() && (typed.front() == '/' || typed.front() == '\\');
    if (absolute) out = "/";
    std::size_t i = 0;
    while (i < typed.size()) {
        std::size_t end = typed.find_first_of("/\\", i);
        if (end == std::string_view::npos) end = typed.size();
        std::string_view part = typed.substr(i, end - i);
        if (!part.empty() && part != ".") {
            if (!out.empty() && out.back() != '/') out += '/';
            out += part;
        }
        i = end + 1;
    }
    // A path made only of "." components, such as "./", collapses to "." rather than to an empty
    // string.
    if (out.empty() && !typed.empty()) out = ".";
    return out;
}

std::string resolvePath(std::string_view typed) {
    std::string path = normalizePath(typed);
    // A path that exists as typed is returned without any per-component lookup.
    if (path.empty() || exists(path)) return path;
    bool absolute = path.front() == '/';
    std::string out = absolute ? "/" : "";
    std::size_t i = absolute ? 1 : 0;
    bool resolving = true;
    // The <= lets the last component, which ends at path.size(), be processed; i then passes the
    // end and the loop stops.
    while (i <= path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string_view part = std::string_view(path).substr(i, end - i);
        std::string name(part);
        // ".." is kept as typed. Once one component is found in no case, resolving stays false, so
        // every later component keeps its typed case.
        if (resolving && part != "..") {
            std::string dir = out.empty() ? "." : out;
            // Lookup happens only while the prefix built so far is a directory.
            auto real = isDirectory(dir) ? findInDirectory(dir, part) : std::nullopt;
            if (real)
                name = *real;
            else
                resolving = false;
        }
        out = join(out, name);
        i = end + 1;
    }
    return out;
}

} // namespace telvora::platform
