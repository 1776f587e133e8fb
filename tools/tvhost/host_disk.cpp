/*
 * Maps up to 26 drive letters onto canonical Linux directories and turns typed DOS paths into a
 * DOS-side path plus the real Linux path. resolve starts from a current directory, honours a drive
 * prefix and a leading separator, and walks the components one at a time against the disk, keeping
 * each found name's on-disk spelling. Names cross between code page 437 on the line and UTF-8 on
 * disk both ways. A final canonical check rejects any result that leaves its drive root through a
 * link.
 */
#include "host_disk.h"

#include "platform/charset.h"
#include "platform/dos_names.h"

#include <cctype>

namespace telvora::tvhost {

namespace fs = std::filesystem;

namespace {
// These DOS error numbers are what resolve places in Resolved::error.
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kInvalidDrive = 15;

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Compares whole components, not characters: with root /srv/c, /srv/cat is outside because "cat"
// differs from "c", and the root itself counts as inside.
bool inside(const fs::path& p, const fs::path& root) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *q != *r) return false;
    return true;
}
} // namespace

// The letter is case-insensitive and anything outside A to Z is refused. The root is stored
// canonical so the component compare in inside works; if canonical fails, it stores an empty path,
// which leaves the drive unmapped.
bool HostDisk::map(char letter, const fs::path& dir) {
    const int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    std::error_code ec;
    if (d < 0 || d >= 26 || !fs::is_directory(dir, ec)) return false;
    roots_[static_cast<std::size_t>(d)] = fs::canonical(dir, ec);
    return !ec;
}

bool HostDisk::mapped(int drive) const {
    return drive >= 0 && drive < 26 && !roots_[static_cast<std::size_t>(drive)].empty();
}

std::vector<int> HostDisk::drives() const {
    std::vector<int> v;
    for (int d = 0; d < 26; ++d)
        if (mapped(d)) v.push_back(d);
    return v;
}

// Gives -1 when no drive is mapped.
int HostDisk::firstDrive() const {
    const auto v = drives();
    return v.empty() ? -1 : v.front();
}

// The drive index is not checked here; callers pass a path whose drive is mapped.
fs::path HostDisk::real(const DosPath& p) const {
    fs::path r = roots_[static_cast<std::size_t>(p.drive)];
    for (const auto& part : p.parts)
        r /= part;
    return r;
}

std::string HostDisk::text(const DosPath& p) {
    std::string t = std::string(1, static_cast<char>('A' + p.drive)) + ":\\";
    for (std::size_t i = 0; i < p.parts.size(); ++i)
        t += (i ? "\\" : "") + dosName(p.parts[i]).value_or(upper(p.parts[i]));
    return t;
}

std::optional<std::string> HostDisk::dosName(std::string_view onDisk) {
    auto name = platform::utf8ToCp437(onDisk);
    if (!name || !platform::isValid83(*name)) return std::nullopt;
    return upper(*name);
}

// A drive prefix switches to that drive's root; a non-letter gives an index outside 0 to 25, which
// mapped rejects as an invalid drive.
Resolved HostDisk::resolve(const DosPath& cwd, std::string_view typed) const {
    Resolved out;
    DosPath p = cwd;
    if (typed.size() >= 2 && typed[1] == ':') {
        p.drive = std::toupper(static_cast<unsigned char>(typed[0])) - 'A';
        p.parts.clear();
        typed.remove_prefix(2);
    }
    if (!mapped(p.drive)) {
        out.error = kInvalidDrive;
        return out;
    }
    if (!typed.empty() && (typed[0] == '\\' || typed[0] == '/')) p.parts.clear();
    // Split at either separator; empty components (doubled separators) are skipped.
    std::vector<std::string> names(1);
    // Names starts with one empty entry, so "A\\\\B" splits into "A", "", "B" and the empty one is
    // skipped below.
    for (const char c : typed) {
        if (c == '\\' || c == '/')
            names.emplace_back();
        else
            names.back().push_back(c);
    }
    bool exists = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        if (n.empty() || n == ".") continue;
        // The check comes before the ".." test, so "NEW\\.." with NEW missing is also
        // path-not-found.
        if (!exists) { // only the last component may be missing
            out.error = kPathNotFound;
            return out;
        }
        if (n == "..") {
            // Climbing above the drive root is an error, not a stay at the root.
            if (p.parts.empty()) {
                out.error = kPathNotFound;
                return out;
            }
            p.parts.pop_back();
            continue;
        }
        // Names that are not 8.3 are refused before the disk is touched.
        if (!platform::isValid83(n)) {
            out.error = kPathNotFound;
            return out;
        }
        const std::string onDisk = platform::cp437ToUtf8(n);
        const auto found = platform::findInDirectory(real(p).string(), onDisk);
        exists = found.has_value();
        // A found name keeps its spelling on disk; a missing last name is added upper-cased.
        p.parts.push_back(found.value_or(upper(onDisk)));
    }
    out.path = p;
    out.real = real(p);
    out.exists = exists;
    // A link may point anywhere: what it leads to must still be on the drive.
    std::error_code ec;
    // weakly_canonical follows links in the existing part of the path. On refusal the path, real
    // path and exists flag are still filled in.
    const fs::path canon = fs::weakly_canonical(out.real, ec);
    if (ec || !inside(canon, roots_[static_cast<std::size_t>(p.drive)])) out.error = kAccessDenied;
    return out;
}

} // namespace telvora::tvhost
