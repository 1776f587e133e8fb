// Drive letters and DOS paths resolved to Linux directories.
#include "dos_drives.h"

#include "platform/dos_names.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace telvora::install {

namespace fs = std::filesystem;

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The parts of a path between backslashes, empty ones dropped.
std::vector<std::string_view> parts(std::string_view path) {
    std::vector<std::string_view> out;
    // Leading, doubled and trailing backslashes give empty parts, which are dropped, so
    // "\TV\\HOST\" yields TV and HOST.
    while (!path.empty()) {
        auto cut = path.find('\\');
        auto part = path.substr(0, cut);
        if (!part.empty()) out.push_back(part);
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return out;
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

} // namespace

bool DriveMap::map(char letter, fs::path dir) {
    // The letter is upper-cased first, so map('c', ...) and dir('C') use the same slot.
    char l = upper(letter);
    if (l < 'A' || l > 'Z') return false;
    drives[static_cast<std::size_t>(l - 'A')] = std::move(dir);
    return true;
}

fs::path DriveMap::dir(char letter) const {
    char l = upper(letter);
    return (l >= 'A' && l <= 'Z') ? drives[static_cast<std::size_t>(l - 'A')] : fs::path();
}

char driveLetter(std::string_view dosPath) {
    if (dosPath.size() < 2 || dosPath[1] != ':') return 0;
    char l = upper(dosPath[0]);
    return (l >= 'A' && l <= 'Z') ? l : 0;
}

std::optional<fs::path> makeDosDirectory(const DriveMap& drives, std::string_view dosPath) {
    // Without a drive letter the walk starts in the source directory; with one, a letter that is
    // unmapped or not A-Z gives an empty dir, and so nothing.
    fs::path dir = drives.source;
    if (dosPath.size() >= 2 && dosPath[1] == ':') {
        dir = drives.dir(dosPath[0]);
        dosPath.remove_prefix(2);
    }
    if (dir.empty() || !isDirectory(dir)) return std::nullopt;
    auto names = parts(dosPath);
    // With C mapped to /srv/c, "C:\TV\HOST" needs an existing entry matching TV in any case; HOST
    // is then reused if found or made with mode 0755; "C:" alone gives /srv/c itself.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (auto found = platform::findInDirectory(dir, names[i])) {
            dir /= *found;
            // A found name that is not a directory ends the walk with nothing.
            if (!isDirectory(dir)) return std::nullopt;
            continue;
        }
        if (i + 1 < names.size()) return std::nullopt;
        dir /= names[i];
        if (mkdir(dir.c_str(), 0755) != 0) return std::nullopt;
    }
    return dir;
}

} // namespace telvora::install
