// The variable save file: its bytes and its private place on disk.
#include "macro/var_save_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::macro {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'M', 'V'};
constexpr std::size_t kHeader = 12;
// Far above what a macro image can hold (64 KB), so a hostile header cannot make us read
// without end.
constexpr std::size_t kMaxFile = 1u << 20;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// A directory of ours alone: a real directory (not a link), owned by us, no access for others.
bool privateDirectory(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// An open file that is a regular file of ours.
bool ownRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace

std::string varSaveFilePath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && privateDirectory(runtime))
        return std::string(runtime) + "/TVM1.tmp";
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = (tmp && *tmp == '/') ? tmp : "/tmp";
    dir += "/telvora-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!privateDirectory(dir)) return {};
    return dir + "/TVM1.tmp";
}

std::vector<std::uint8_t> encodeVarSave(std::span<const std::int32_t> ints,
                                        std::span<const char> store) {
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    put32(out, std::uint32_t(ints.size()));
    put32(out, std::uint32_t(store.size()));
    for (std::int32_t v : ints)
        put32(out, std::uint32_t(v));
    out.insert(out.end(), store.begin(), store.end());
    return out;
}

VarSaveError decodeVarSave(std::span<const std::uint8_t> bytes, std::span<std::int32_t> ints,
                           std::span<char> store) {
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return VarSaveError::ShortRead;
    const std::uint32_t nInts = get32(bytes.data() + 4);
    const std::uint32_t nStore = get32(bytes.data() + 8);
    if (nInts != ints.size() || nStore != store.size() ||
        bytes.size() != kHeader + 4 * std::size_t(nInts) + nStore)
        return VarSaveError::ShortRead;
    const std::uint8_t* p = bytes.data() + kHeader;
    for (std::size_t i = 0; i < ints.size(); ++i, p += 4)
        ints[i] = std::int32_t(get32(p));
    std::memcpy(store.data(), p, store.size());
    return VarSaveError::None;
}

VarSaveError saveVars(const std::string& path, std::span<const std::int32_t> ints,
                      std::span<const char> store) {
    if (path.empty()) return VarSaveError::CannotOpen;
    ::unlink(path.c_str()); // a fresh file every time: O_EXCL then refuses any planted one
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return VarSaveError::CannotOpen;
    const std::vector<std::uint8_t> bytes = encodeVarSave(ints, store);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    const bool ok = done == bytes.size() && ::close(fd) == 0;
    if (!ok) {
        ::unlink(path.c_str());
        return VarSaveError::NoSpace;
    }
    return VarSaveError::None;
}

VarSaveError restoreVars(const std::string& path, std::span<std::int32_t> ints,
                         std::span<char> store) {
    if (path.empty()) return VarSaveError::CannotOpen;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return VarSaveError::CannotOpen;
    std::vector<std::uint8_t> bytes;
    bool ok = ownRegularFile(fd);
    std::uint8_t buf[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
        ok = bytes.size() <= kMaxFile;
    }
    ::close(fd);
    ::unlink(path.c_str());
    if (!ok) return VarSaveError::ShortRead;
    return decodeVarSave(bytes, ints, store);
}

} // namespace telvora::macro
