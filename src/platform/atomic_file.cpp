// Atomic replace and bounded whole-file read.
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::platform {

namespace {

FileResult failure(const std::string& what, const std::string& path, int err) {
    return {false, "cannot " + what + " " + path + ": " + std::strerror(err), err};
}

// Loops because write may take only part of the data; an interrupted call (EINTR) is retried, and
// any other error ends with false and errno still set for the caller.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Flushes the directory entry so the rename survives a crash; it cannot make the replace fail.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd); // best effort: the new file is already in place
    ::close(fd);
}

// A symbolic link (a settings file kept in a dotfiles folder) is followed, so the link
// stays and its target is replaced.
std::string targetOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // realpath resolves the whole chain of links; when it fails, as for a dangling link, the link
    // itself is what gets replaced.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target = real;
    free(real);
    return target;
}

} // namespace

FileResult replaceFile(const std::string& typedPath, std::string_view data, mode_t mode) {
    const std::string path = targetOf(typedPath);
    std::size_t slash = path.rfind('/');
    // Example: "/a/b" gives dir "/a" and base "b"; "/b" gives "/" and "b"; "b" gives "." and "b";
    // "a/" leaves base empty and is refused with EISDIR.
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return failure("write", path, EISDIR);

    // The hidden temporary sits in the same directory so the rename below stays within one file
    // system, where it replaces the target atomically.
    std::string temp = dir + "/." + base + ".tmp-XXXXXX";
    // mkostemp fills in the six X's in place through temp.data() and creates the file with mode
    // 0600, hence the fchmod below.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failure("create a temporary file in", dir, errno);

    auto abandon = [&](const std::string& what) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(what, path, err);
    };
    if (fchmod(fd, mode) != 0) return abandon("set the mode of");
    if (!writeAll(fd, data)) return abandon("write");
    if (fsync(fd) != 0) return abandon("sync");
    // close can report a deferred write error, so its result decides success too.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return failure("write", path, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return failure("replace", path, err);
    }
    syncDirectory(dir);
    return {};
}

ReadResult readFile(const std::string& path, std::size_t maxBytes) {
    ReadResult r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Any failure closes the descriptor when it was opened and leaves data empty, so a caller
    // never sees a partial read.
    auto fail = [&](int err) {
        r.data.reset();
        r.errnum = err;
        r.reason = "cannot read " + path + ": " + std::strerror(err);
        if (fd >= 0) ::close(fd);
        return r;
    };
    if (fd < 0) return fail(errno);
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) break;
        // Checked before appending: a file of exactly maxBytes is accepted, one byte more is
        // refused with EFBIG.
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) return fail(EFBIG);
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // An empty file gives an empty string, not an empty optional.
    r.data = std::move(data);
    return r;
}

} // namespace telvora::platform
