// Temporary file, fsync, rename. The only place in the session code that touches
// descriptors; swap for the platform's atomic replace once that exists.
#include "session/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace telvora::session {
namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Loops over partial writes and retries after EINTR. A write of zero bytes is reported as ENOSPC
// so the caller still gets an errno.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

int MakeTemp(const std::string& directory, std::string& name) {
    // The temporary file sits in the target's own directory, so the later rename never crosses
    // file systems.
    std::string pattern = directory + "/.telvora-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC); // mode 0600
    name.assign(buf.data());
    return fd;
}

// Syncing the directory makes the rename itself durable. Failures are ignored here because the
// file is already in place.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// The steps run in order: write, fsync, close, rename, sync the directory. On any failure the
// temporary file is unlinked and the original stays as it was. err keeps the errno of the first
// call that failed.
ReplaceResult ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string directory = DirectoryOf(path);
    std::string temp;
    const int fd = MakeTemp(directory, temp);
    if (fd < 0) return {ReplaceStage::Create, errno};
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        SyncDirectory(directory);
        return {};
    }
    // Reached with ok still true only when rename failed, so errno is the rename's.
    if (ok) err = errno;
    ::unlink(temp.c_str());
    return {ReplaceStage::Write, err};
}

bool CanCreateIn(const std::string& directory, int& sysError) {
    std::string temp;
    const int fd = MakeTemp(directory.empty() ? "." : directory, temp);
    if (fd < 0) {
        sysError = errno;
        return false;
    }
    ::close(fd);
    ::unlink(temp.c_str());
    return true;
}

} // namespace telvora::session
