// Key-to-screen latency: telvora's main window (made as the running program makes it, on
// an exec: line running cat) and xterm (running cat) side by side on one X server. A key
// goes in through XTest; the window's pixels are read back until the echo shows. Both
// hosts echo from the same place, the cooked pty, so only the terminals differ.
// Starts its own Xvfb unless DISPLAY is set. Usage: key_latency_bench [KEYS]
#include "main_window_rig.h"
#include "shell/command_ids.h"
#include "terminal/ui/image_transfer.h"
#include "terminal/ui/terminal_widget.h"

#include <QApplication>
#include <QTimer>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace telvora;
using Clock = std::chrono::steady_clock;

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// --- the telvora side: a child process with the program's own main window -----------------

[[noreturn]] void runTelvora(int reportFd) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    terminal::ui::preferPlainImageRequests(); // as the program's main does
    int argc = 1;
    char name[] = "telvora";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    bench::MainWindowRig rig(std::filesystem::temp_directory_path() / "tv-key-latency", "exec:cat");
    auto& window = rig.window;
    window.move(0, 0);
    window.show();
    window.command(shell::cmd::StartSession);
    QTimer::singleShot(500, [&] {
        auto* w = rig.wiring.terminal().widget();
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        const std::string line = std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
                                 std::to_string(w->width()) + " " + std::to_string(w->height()) +
                                 "\n";
        (void)!::write(reportFd, line.data(), line.size());
        ::close(reportFd);
    });
    std::_Exit(app.exec());
}

// --- X helpers ------------------------------------------------------------------------------

std::vector<char> grab(Display* d, const Rect& r) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.w),
                            static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<char> v(img->data, img->data + static_cast<std::size_t>(img->bytes_per_line) * r.h);
    XDestroyImage(img);
    return v;
}

// Waits until the picture has not changed for `quietMs`, at most `boundMs`.
std::vector<char> settle(Display* d, const Rect& r, int quietMs, int boundMs) {
    auto last = grab(d, r);
    auto since = Clock::now();
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto now = grab(d, r);
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
        } else if (Clock::now() - since >= std::chrono::milliseconds(quietMs)) {
            break;
        }
    }
    return last;
}

// The top-level window under a point, given the keyboard focus and the pointer.
void focusAt(Display* d, int x, int y) {
    Window root = DefaultRootWindow(d), child = 0;
    int cx, cy;
    XTranslateCoordinates(d, root, root, x, y, &cx, &cy, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    if (child) XSetInputFocus(d, child, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
}

void typeKey(Display* d, KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

struct Figures {
    std::vector<double> ms;
    int timeouts = 0;
};

// Both terminals are read back through an area of the same size at their top left, where
// the echoes land (a fresh line every 40 keys keeps them there): one grab then costs both
// the same, so neither is timed more coarsely than the other.
constexpr int kAreaW = 480, kAreaH = 200;

Figures measure(Display* d, const Rect& window, int keys) {
    Figures f;
    focusAt(d, window.x + window.w / 2, window.y + window.h / 2);
    const Rect r{window.x, window.y, std::min(window.w, kAreaW), std::min(window.h, kAreaH)};
    auto before = settle(d, r, 300, 5000);
    for (int i = 0; i < keys + 5; ++i) {
        if (i % 40 == 39) { // a fresh line now and then; not measured
            typeKey(d, XK_Return);
            before = settle(d, r, 40, 2000);
            continue;
        }
        const auto t0 = Clock::now();
        typeKey(d, static_cast<KeySym>(XK_a + i % 26));
        bool seen = false;
        while (Clock::now() - t0 < std::chrono::seconds(2)) {
            if (grab(d, r) != before) {
                seen = true;
                break;
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (i >= 5) { // the first keys warm both sides up
            if (seen)
                f.ms.push_back(ms);
            else
                ++f.timeouts;
        }
        before = settle(d, r, 40, 2000);
    }
    return f;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

void printFigures(const char* who, const Figures& f) {
    std::printf("%-8s keys %3zu  median %6.2f ms  p90 %6.2f ms  p99 %6.2f ms  missed %d\n", who,
                f.ms.size(), percentile(f.ms, 0.5), percentile(f.ms, 0.9), percentile(f.ms, 0.99),
                f.timeouts);
}

Display* openDisplay(int boundMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    while (Clock::now() < end) {
        if (Display* d = XOpenDisplay(nullptr)) return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

pid_t spawn(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Finds xterm's window by its title; its rectangle on the root window.
bool findByName(Display* d, Window w, const char* title, Rect& out) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) {
            XWindowAttributes a;
            XGetWindowAttributes(d, w, &a);
            Window child;
            XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &out.x, &out.y, &child);
            out.w = a.width;
            out.h = a.height;
            return true;
        }
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return false;
    bool found = false;
    for (unsigned i = 0; i < n && !found; ++i)
        found = findByName(d, kids[i], title, out);
    if (kids) XFree(kids);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    pid_t xvfb = 0;
    if (!std::getenv("DISPLAY")) {
        const std::string display = ":" + std::to_string(90 + ::getpid() % 9);
        xvfb = spawn({"Xvfb", display, "-screen", "0", "1600x900x24", "-nolisten", "tcp"});
        ::setenv("DISPLAY", display.c_str(), 1);
    }
    // The server must be up before telvora starts; our own connection is made after the
    // fork, so the two processes never share one.
    Display* probe = openDisplay(15000);
    if (!probe) {
        std::fprintf(stderr, "key_latency_bench: no X display\n");
        stop(xvfb);
        return 1;
    }
    XCloseDisplay(probe);

    int fds[2];
    if (::pipe(fds) != 0) return 1;
    const pid_t telvoraPid = ::fork();
    if (telvoraPid == 0) {
        ::close(fds[0]);
        runTelvora(fds[1]);
    }
    ::close(fds[1]);
    Display* d = openDisplay(15000);
    int ev, er, major, minor;
    if (!d || !XTestQueryExtension(d, &ev, &er, &major, &minor)) {
        std::fprintf(stderr, "key_latency_bench: no X display with XTest\n");
        stop(telvoraPid);
        stop(xvfb);
        return 1;
    }
    char buf[128] = {};
    std::size_t got = 0;
    while (got < sizeof buf - 1) {
        const ssize_t n = ::read(fds[0], buf + got, sizeof buf - 1 - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fds[0]);
    Rect tv;
    if (std::sscanf(buf, "%d %d %d %d", &tv.x, &tv.y, &tv.w, &tv.h) != 4) {
        std::fprintf(stderr, "key_latency_bench: telvora did not show its window\n");
        stop(telvoraPid);
        stop(xvfb);
        return 1;
    }
    std::fprintf(stderr, "telvora's terminal at %d,%d %dx%d: typing\n", tv.x, tv.y, tv.w, tv.h);
    const Figures ours = measure(d, tv, keys);
    stop(telvoraPid);

    const pid_t xtermPid =
        spawn({"xterm", "-geometry", "80x24+0+0", "-T", "tv-latency-xterm", "-e", "cat"});
    Rect xt;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (!findByName(d, DefaultRootWindow(d), "tv-latency-xterm", xt) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Figures theirs;
    std::fprintf(stderr, "xterm at %d,%d %dx%d: typing\n", xt.x, xt.y, xt.w, xt.h);
    if (xt.w > 0) theirs = measure(d, xt, keys);
    stop(xtermPid);

    std::printf("key-to-screen echo latency (XTest key to changed pixels), %d keys each\n", keys);
    printFigures("telvora", ours);
    if (xt.w > 0)
        printFigures("xterm", theirs);
    else
        std::printf("xterm    not found (is it installed?)\n");
    XCloseDisplay(d);
    stop(xvfb);
    return 0;
}
