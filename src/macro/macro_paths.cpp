/*
 * Translates between the DOS view a macro has of files and the host's POSIX files. Typed names
 * lose a drive letter and are resolved by the platform, and a bare name is placed in the macro
 * directory. Stat results become DOS attribute bits, stat and chmod failures become DOS error
 * numbers, and times pass through the DOS date and time form.
 */
#include "macro/macro_paths.h"

#include "platform/dos_names.h"

#include <cerrno>
#include <sys/stat.h>

namespace telvora::macro {

namespace {

std::string_view withoutDrive(std::string_view typed) {
    // Any letter counts as a drive, so "C:\X" and "c:X" lose their first two characters.
    const bool drive =
        typed.size() >= 2 && typed[1] == ':' &&
        ((typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z'));
    return drive ? typed.substr(2) : typed;
}

std::string_view lastPart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int dosError(int err) {
    switch (err) {
    // Only three numbers come out: ENOENT gives 2, ENOTDIR and ENAMETOOLONG give 3, any other
    // errno 5.
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG: return 3;
    default: return 5;
    }
}

} // namespace

std::string typedPath(std::string_view typed) {
    if (typed.empty()) return {};
    return platform::resolvePath(withoutDrive(typed));
}

std::string macroDirPath(std::string_view typed, const std::string& macroDir) {
    if (typed.empty()) return {};
    // A colon or either slash means the typed name carries its own path. Otherwise "LOGON.TMC"
    // with macroDir "/m" resolves "/m/LOGON.TMC".
    if (typed.find_first_of(":\\/") != std::string_view::npos || macroDir.empty())
        return typedPath(typed);
    return platform::resolvePath(macroDir + "/" + std::string(typed));
}

int dosAttributesOf(std::string_view name, bool directory, bool writable) {
    int a = 0;
    if (directory) a |= kAttrDirectory;
    if (!writable) a |= kAttrReadOnly;
    const std::string_view base = lastPart(name);
    // Dot names other than "." and ".." count as hidden, so ".profile" is hidden.
    if (!base.empty() && base[0] == '.' && base != "." && base != "..") a |= kAttrHidden;
    return a;
}

std::optional<int> dosAttributes(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Writability is judged by the owner's write bit alone.
    return dosAttributesOf(path, S_ISDIR(st.st_mode), (st.st_mode & S_IWUSR) != 0);
}

int setDosAttributes(const std::string& path, int attributes) {
    struct stat st {};
    if (path.empty()) return 2;
    if (::stat(path.c_str(), &st) != 0) return dosError(errno);
    // DOS refuses to give a file the directory or volume bit
    if (attributes & (kAttrDirectory | kAttrVolume)) return 5;
    mode_t mode = st.st_mode & 07777;
    // Read-only clears every write bit. Without it, write access is given back only when the owner
    // lacks it: the owner's bit plus the group and other bits the umask allows. umask is set and
    // restored at once because that is the only way to read it. Mode 0444 with umask 022 becomes
    // 0644.
    if (attributes & kAttrReadOnly) {
        mode &= mode_t(~(S_IWUSR | S_IWGRP | S_IWOTH));
    } else if (!(mode & S_IWUSR)) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode |= mode_t((S_IWUSR | S_IWGRP | S_IWOTH) & ~mask) | S_IWUSR;
    }
    // chmod runs only when the mode changed; attribute bits other than read-only have no effect.
    if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) return dosError(errno);
    return 0;
}

std::int32_t dosFileTime(std::time_t mtime) {
    // The round trip keeps only what a DOS date and time can hold; -1 when the result cannot be
    // made back into a time.
    const auto t = platform::fromDosDateTime(platform::toDosDateTime(mtime));
    return t ? std::int32_t(*t) : -1;
}

} // namespace telvora::macro
