// Temporary-file-and-rename output and the plain file copy.
#include "file_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::install {

namespace fs = std::filesystem;

namespace {

std::string reason() {
    // This reads errno, so it must be called straight after the failing call, before anything else
    // can change it.
    return std::strerror(errno);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        // An interrupted write is retried and a short write advances and loops; a result of 0
        // counts as failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A file being written under a temporary name beside its target.
class PendingFile {
public:
    PendingFile(const fs::path& target, mode_t mode) : target_(target) {
        // The temporary name is the target's name with a leading dot, in the same directory so the
        // final rename stays on one filesystem; mkstemp replaces the six X's, so /x/B.BAT is
        // written as /x/.B.BAT.ab12Cd.
        std::string name = (target.parent_path() / ("." + target.filename().string())).string();
        temp_ = name + ".XXXXXX";
        fd_ = mkstemp(temp_.data()); // made with mode 0600, so a secret is never exposed
        if (fd_ >= 0 && fchmod(fd_, mode) != 0) fail();
        if (fd_ < 0) error_ = reason();
    }
    ~PendingFile() {
        if (fd_ >= 0) close(fd_);
        // Unless commit succeeded, the temporary file is removed, so any early return by a caller
        // leaves the target untouched.
        if (!done_ && !temp_.empty()) unlink(temp_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

    bool write(const char* data, std::size_t size) {
        if (ok() && !writeAll(fd_, data, size)) fail();
        return ok();
    }

    // Flushes, closes and renames over the target.
    bool commit() {
        if (!ok()) return false;
        // fsync comes before rename so the new name never points at data not yet on disk; fd_ is
        // cleared before close so the destructor cannot close it a second time, even when close
        // fails.
        if (fsync(fd_) != 0) return fail();
        int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0 || rename(temp_.c_str(), target_.c_str()) != 0) {
            error_ = reason();
            return false;
        }
        done_ = true;
        return true;
    }

private:
    bool fail() {
        error_ = reason();
        // Closing and clearing fd_ makes ok() false, so later write and commit calls do nothing
        // and return false.
        close(fd_);
        fd_ = -1;
        return false;
    }

    fs::path target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    bool done_ = false;
};

} // namespace

std::string writeWholeFile(const fs::path& target, std::string_view bytes, mode_t mode) {
    PendingFile out(target, mode);
    if (out.write(bytes.data(), bytes.size()) && out.commit()) return "";
    return out.error();
}

std::string copyWholeFile(const fs::path& from, const fs::path& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return from.string() + ": " + reason();
    PendingFile out(to, 0644);
    std::string error;
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = from.string() + ": " + reason();
            break;
        }
        // At end of file the copy is committed; a read or write error breaks out without commit,
        // and the PendingFile destructor then deletes the partial copy.
        if (n == 0) {
            if (!out.commit()) error = to.string() + ": " + out.error();
            break;
        }
        if (!out.write(buf, static_cast<std::size_t>(n))) {
            error = to.string() + ": " + out.error();
            break;
        }
    }
    close(in);
    return error;
}

} // namespace telvora::install
