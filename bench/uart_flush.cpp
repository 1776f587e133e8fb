// Loaded into a peer program (LD_PRELOAD) on the far end of a benchmark's pty line, so
// that throwing away output behaves as on a serial port. A program that drains its output
// and then flushes both queues, as lrzsz does on leaving, loses nothing on a UART: the
// drain waited until every byte had gone out. On a pty the drain returns at once and the
// output flush discards what the other side has not read yet, often the program's last
// block or reply. Input flushes are kept: they discard on a UART too.
#include <cstdarg>
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

using IoctlFn = int (*)(int, unsigned long, ...);

IoctlFn realIoctl() {
    static IoctlFn real = reinterpret_cast<IoctlFn>(dlsym(RTLD_NEXT, "ioctl"));
    return real;
}

int flushWithoutOutput(int fd, int queue) {
    if (queue == TCOFLUSH) return 0;
    if (queue == TCIOFLUSH) queue = TCIFLUSH;
    return realIoctl()(fd, TCFLSH, queue);
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (request == TCFLSH)
        return flushWithoutOutput(fd, static_cast<int>(reinterpret_cast<long>(arg)));
    return realIoctl()(fd, request, arg);
}

extern "C" int tcflush(int fd, int queue) noexcept {
    return flushWithoutOutput(fd, queue);
}
