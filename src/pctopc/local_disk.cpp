/*
 * Serves the local side of a copy through POSIX calls. listLocal and localFacts read the disk with
 * stat, and setLocalStamp writes a DOS stamp back as file times. DiskSource and DiskSink each own
 * one descriptor from open until destruction and feed or take a transfer in order.
 */
#include "pctopc/local_disk.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::pctopc {

LocalListing listLocal(const std::string& dir, const std::string& pattern) {
    LocalListing l;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return l;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // Entries whose stat fails are skipped; stat follows symbolic links, so a link to a
        // directory lists as a subdirectory.
        if (::stat((dir + "/" + name).c_str(), &st) != 0) continue;
        // Subdirectories are listed whatever the pattern; other kinds of entry are left out.
        if (S_ISDIR(st.st_mode))
            l.subdirs.push_back(name);
        else if (S_ISREG(st.st_mode) && platform::wildcardMatch(pattern, name))
            l.files.push_back(name);
    }
    ::closedir(d);
    std::sort(l.files.begin(), l.files.end());
    std::sort(l.subdirs.begin(), l.subdirs.end());
    // ".." goes in after sorting so it stays first; the root gets none.
    if (dir != "/") l.subdirs.insert(l.subdirs.begin(), "..");
    return l;
}

std::optional<LocalFacts> localFacts(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return LocalFacts{static_cast<std::uint64_t>(st.st_size), platform::toDosDateTime(st.st_mtime)};
}

bool setLocalStamp(const std::string& path, platform::DosDateTime stamp) {
    const auto t = platform::fromDosDateTime(stamp);
    // A stamp that does not convert to a time leaves the file untouched.
    if (!t) return false;
    // Access and modification times both get the stamp's second.
    const timespec times[2] = {{*t, 0}, {*t, 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

DiskSource::~DiskSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool DiskSource::open(const std::string& path, std::uint64_t offset) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // If the seek fails, fd_ stays open until the destructor closes it.
    return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::optional<std::size_t> DiskSource::read(std::span<std::uint8_t> buf) {
    std::size_t got = 0;
    // Short reads are joined until the buffer is full, so fewer bytes come back only at end of
    // file; EINTR is retried.
    while (got < buf.size()) {
        const ssize_t n = ::read(fd_, buf.data() + got, buf.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

DiskSink::~DiskSink() {
    close();
}

bool DiskSink::create(const std::string& path) {
    // An existing file is cut to zero; 0644 is still narrowed by the umask.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool DiskSink::openAt(const std::string& path, std::uint64_t offset) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    // Anything past the offset is not part of the copy being continued.
    return ::ftruncate(fd_, static_cast<off_t>(offset)) == 0 &&
           ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool DiskSink::write(std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 counts as failure, so a stuck descriptor cannot loop here forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool DiskSink::close() {
    // A second close returns true; call close before destruction to learn whether the last flush
    // to disk failed.
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

} // namespace telvora::pctopc
