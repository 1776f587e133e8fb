// Allocating a Unix 98 pseudo-terminal.
#include "platform/pty.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace telvora::platform {

PtyMaster openPtyMaster() {
    PtyMaster p;
    int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        p.errnum = errno;
        return p;
    }
    char name[PATH_MAX];
    // grantpt and unlockpt must succeed before the slave can be opened; errno is saved before
    // close so close cannot change the reported error, and fd stays -1.
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        p.errnum = errno;
        ::close(fd);
        return p;
    }
    p.fd = fd;
    p.slavePath = name;
    return p;
}

} // namespace telvora::platform
