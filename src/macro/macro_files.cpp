/*
 * Backs a macro's file commands with POSIX descriptors. MacroFiles owns up to 32 MacroFile objects
 * in fixed slots, and its handles are the slot index plus kFirstHandle, 5 to 36. Each MacroFile
 * serves read and readLine from a 16 KiB read-ahead buffer. Before a system call, write and seek
 * give back any unread read-ahead, so the descriptor's offset matches the macro's position.
 */
#include "macro/macro_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::macro {

namespace {

constexpr std::size_t kReadAhead = 16384;
constexpr int kStyleCreate = 0x1000;

} // namespace

// A write of zero bytes counts as failure so the loop cannot spin; EINTR is retried.
bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= std::size_t(k);
    }
    return true;
}

std::unique_ptr<MacroFile> MacroFile::open(const std::string& path, int style) {
    // Access 3 and an empty path give nothing. With the create bit, read-only access becomes
    // read-write, so style 0x1000 opens read-write and 0x1001 write-only, each created or
    // truncated.
    const int access = style & 3;
    if (access == 3 || path.empty()) return nullptr;
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    if (style & kStyleCreate) flags = (access == 1 ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC;
    // never wait for the other end of a pipe or a device's carrier
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return nullptr;
    // A directory can be opened read-only, so it is turned away after fstat.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // canRead_ and canWrite_ follow the flags actually used, not the style's access bits.
    const int rw = flags & O_ACCMODE;
    return std::unique_ptr<MacroFile>(new MacroFile(fd, rw != O_WRONLY, rw != O_RDONLY));
}

MacroFile::MacroFile(int fd, bool read, bool write) : fd_(fd), canRead_(read), canWrite_(write) {}

MacroFile::~MacroFile() {
    ::close(fd_);
}

// Read-ahead not yet taken is given back, so that the system's position is the macro's.
bool MacroFile::dropReadAhead() {
    // With 100 bytes buffered and 40 taken, the offset moves back by 60. The buffer is emptied
    // even when lseek fails, as it does on a descriptor that cannot seek.
    const std::size_t ahead = inLen_ - inPos_;
    inPos_ = inLen_ = 0;
    return ahead == 0 || ::lseek(fd_, -off_t(ahead), SEEK_CUR) >= 0;
}

bool MacroFile::fill() {
    if (in_.empty()) in_.resize(kReadAhead);
    for (;;) {
        const ssize_t k = ::read(fd_, in_.data(), in_.size());
        if (k < 0 && errno == EINTR) continue;
        // The descriptor was opened with O_NONBLOCK, so EAGAIN means no data for now. It leaves
        // the buffer empty, which the readers take as the end.
        if (k < 0 && errno != EAGAIN) return false;
        inPos_ = 0;
        inLen_ = k > 0 ? std::size_t(k) : 0;
        return true;
    }
}

bool MacroFile::read(std::size_t n, TextBuffer& out) {
    if (!canRead_) return false;
    while (n > 0 && !out.full()) {
        if (inPos_ == inLen_) {
            if (!fill()) return false;
            if (inLen_ == 0) break; // the end of the file
        }
        // Each step takes the least of what is asked, what is buffered and what out still holds.
        // Stopping at the end of the file or at a full out still returns true.
        const std::size_t k = std::min({n, inLen_ - inPos_, TextBuffer::kMax - out.size()});
        out.add(std::string_view(in_.data() + inPos_, k));
        inPos_ += k;
        n -= k;
    }
    return true;
}

bool MacroFile::readLine(TextBuffer& out) {
    if (!canRead_) return false;
    while (!out.full()) {
        if (inPos_ == inLen_) {
            if (!fill()) return false;
            if (inLen_ == 0) break;
        }
        // the read-ahead up to and with the next line feed, as far as the result has room
        const std::size_t room = std::min(inLen_ - inPos_, TextBuffer::kMax - out.size());
        const char* from = in_.data() + inPos_;
        const void* lf = std::memchr(from, '\n', room);
        // Read-ahead "AB\nCD" gives take 3, so "AB\n" is appended and "CD" is left for the next
        // call. Without a line feed within room, the whole room is taken and the loop goes on.
        const std::size_t take = lf ? std::size_t(static_cast<const char*>(lf) - from) + 1 : room;
        out.add(std::string_view(from, take));
        inPos_ += take;
        if (lf) break;
    }
    return true;
}

// One system write for the text and its line end: the result says what happened to it.
std::int32_t MacroFile::write(std::string_view a, std::string_view b) {
    // line_ holds kMax plus two bytes, room for a full text and a two-byte line end. Anything
    // longer is refused before anything is written.
    if (!canWrite_ || a.size() + b.size() > sizeof(line_) || !dropReadAhead()) return -1;
    std::copy(a.begin(), a.end(), line_);
    std::copy(b.begin(), b.end(), line_ + a.size());
    return writeAll(fd_, line_, a.size() + b.size()) ? std::int32_t(a.size() + b.size()) : -1;
}

std::int64_t MacroFile::seek(std::int64_t offset, int origin) {
    if (origin < 0 || origin > 2) return -1;
    std::int64_t at = offset;
    // The descriptor stands past the unread read-ahead, so a relative seek subtracts it. With 100
    // bytes read ahead from the start and 10 taken, seek(0, 1) becomes an lseek by -90, landing at
    // 10.
    if (origin == 1) at -= std::int64_t(inLen_ - inPos_); // from the macro's position
    inPos_ = inLen_ = 0;
    const off_t pos = ::lseek(fd_, off_t(at),
                              origin == 0   ? SEEK_SET
                              : origin == 1 ? SEEK_CUR
                                            : SEEK_END);
    return pos < 0 ? -1 : std::int64_t(pos);
}

// Taken from the descriptor, so every write already made counts, since writes are never buffered.
std::int64_t MacroFile::size() {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? std::int64_t(st.st_size) : -1;
}

std::int64_t MacroFile::modified() {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? std::int64_t(st.st_mtime) : -1;
}

std::int32_t MacroFiles::open(const std::string& path, int style) {
    // The first empty slot is used, slot 0 giving handle 5. A failed open leaves the slot empty
    // for the next one.
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (open_[i]) continue;
        open_[i] = MacroFile::open(path, style);
        return open_[i] ? kFirstHandle + std::int32_t(i) : -1;
    }
    return -1; // all handles in use
}

MacroFile* MacroFiles::find(std::int32_t handle) {
    // Done in 64 bits so any int32 handle, even the lowest, is mapped without overflow. Handles
    // below kFirstHandle give null.
    const std::int64_t i = std::int64_t(handle) - kFirstHandle;
    return i >= 0 && i < kMaxOpen ? open_[std::size_t(i)].get() : nullptr;
}

void MacroFiles::close(std::int32_t handle) {
    const std::int64_t i = std::int64_t(handle) - kFirstHandle;
    if (i >= 0 && i < kMaxOpen) open_[std::size_t(i)].reset();
}

void MacroFiles::closeAll() {
    for (auto& f : open_)
        f.reset();
}

} // namespace telvora::macro
