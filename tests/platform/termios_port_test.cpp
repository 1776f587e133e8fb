// TermiosPort on a real pseudo-terminal: the settings as the other side sees them (stty on
// the master reads the line's termios), bytes both ways, exclusive open, carrier.
#include "platform/exact_speed.h"
#include "platform/port_factory.h"
#include "platform/pty_pair.h"
#include "platform/termios_port.h"
#include "platform/termios_settings.h"
#include "port_test_util.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace telvora::platform;
using namespace telvora::platform::test;

namespace {

struct SttyCase {
    LineSettings s;
    std::vector<std::string> words; // words stty -a must print
};

// A pty keeps its character size at 8 and parity generation off whatever is asked
// (drivers/tty/pty.c); those two are checked on the flags in termios_settings_test. Speed,
// odd/mark/space selection, stop bits and flow control are kept and checked here.
TEST(TermiosPortPty, PeerSeesTheSettings) {
    const SttyCase cases[] = {
        {{19200, 7, Parity::Mark, StopBits::Two, true, true, true},
         {"speed 19200 baud", "parodd", "cmspar", "cstopb", "crtscts", "ixon", "ixoff", "clocal",
          "-icanon", "-echo", "-opost", "-icrnl"}},
        {{300, 8, Parity::Space, StopBits::One, false, false, false},
         {"speed 300 baud", "-parodd", "cmspar", "-cstopb", "-crtscts", "-ixon", "-ixoff"}},
        {{115200, 8, Parity::Odd, StopBits::OneAndHalf, false, true, false},
         {"speed 115200 baud", "parodd", "-cmspar", "cstopb", "ixon", "-ixoff"}},
    };
    for (const auto& c : cases) {
        PtyPair pair;
        ASSERT_TRUE(pair.ok()) << pair.error();
        OpenResult r = TermiosPort::open(pair.slavePath(), c.s);
        ASSERT_TRUE(r) << r.error.reason;
        std::string stty = pair.runOnMaster({"stty", "-a"});
        for (const auto& w : c.words)
            EXPECT_TRUE(hasWord(stty, w)) << w << " in\n" << stty;
        LineSettings got = r.port->settings();
        EXPECT_EQ(got.baud, c.s.baud);
        EXPECT_EQ(got.parity, c.s.parity);
    }
}

TEST(TermiosPortPty, ChangingTheSpeedWhileOpen) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    OpenResult r = TermiosPort::open(pair.slavePath(), {.baud = 2400});
    ASSERT_TRUE(r) << r.error.reason;
    LineSettings s = r.port->settings();
    s.baud = 57600;
    ASSERT_TRUE(r.port->configure(s));
    EXPECT_TRUE(hasWord(pair.runOnMaster({"stty", "-a"}), "speed 57600 baud"));
    s.baud = 0; // no speed: refused, old one kept
    EXPECT_FALSE(r.port->configure(s));
    EXPECT_EQ(r.port->settings().baud, 57600u);
}

// Rates boards use that have no place in the session's list are set by number (termios2):
// the other side reads each back exactly (through termios2: stty here prints "speed 0"
// for a rate without a constant), on a device and on the line of an exec: program, and a
// standard rate afterwards replaces it.
TEST(TermiosPortPty, AnyRateTheDriverTakesIsSetByNumber) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    OpenResult r = TermiosPort::open(pair.slavePath(), {.baud = 250000});
    ASSERT_TRUE(r) << r.error.reason;
    for (std::uint32_t baud : {250000u, 921600u, 1500000u, 3000000u, 12345u, 9600u}) {
        LineSettings s = r.port->settings();
        s.baud = baud;
        ASSERT_TRUE(r.port->configure(s)) << baud;
        EXPECT_EQ(exactSpeed(pair.master().fd()), baud);
        if (speedConstant(baud)) {
            EXPECT_TRUE(hasWord(pair.runOnMaster({"stty", "-a"}),
                                "speed " + std::to_string(baud) + " baud"))
                << baud;
        }
        EXPECT_EQ(r.port->settings().baud, baud);
    }
    // A port made on a descriptor already at such a rate knows it.
    ASSERT_TRUE(setExactSpeed(pair.master().fd(), 250000));
    EXPECT_EQ(TermiosPort(dup(pair.slaveFd()), "again", TermiosPort::Kind::Device).settings().baud,
              250000u);

    OpenResult exec = openPort("exec:sleep 5", {.baud = 250000});
    ASSERT_TRUE(exec) << exec.error.reason;
    EXPECT_EQ(exactSpeed(exec.port->fd()), 250000u); // the program's terminal, seen from ours
    EXPECT_EQ(exec.port->settings().baud, 250000u);
}

TEST(TermiosPortPty, EveryByteValuePassesBothWays) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    OpenResult r = TermiosPort::open(pair.slavePath(), {.baud = 9600});
    ASSERT_TRUE(r) << r.error.reason;
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);

    ASSERT_EQ(r.port->write(bytes(all)), all.size());
    EXPECT_EQ(readAtLeast(pair.master(), 256), all);

    ASSERT_EQ(pair.master().write(bytes(all)), all.size());
    std::string back = readUntil(*r.port, [](const std::string& s) { return s.size() >= 256; });
    EXPECT_EQ(back, all);
    EXPECT_EQ(r.port->pendingIn(), 0u);

    std::uint8_t buf[16];
    EXPECT_EQ(r.port->read(buf), 0u); // nothing pending: returns at once
}

TEST(TermiosPortPty, PendingInCountsWaitingBytes) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    OpenResult r = TermiosPort::open(pair.slavePath(), {.baud = 9600});
    ASSERT_TRUE(r) << r.error.reason;
    ASSERT_EQ(pair.master().write(bytes("0123456789")), 10u);
    for (int i = 0; i < 4000 && r.port->pendingIn() < 10; ++i) // up to 20 s on a loaded machine
        usleep(5000);
    EXPECT_EQ(r.port->pendingIn(), 10u);
    r.port->flushIn();
    EXPECT_EQ(r.port->pendingIn(), 0u);
}

TEST(TermiosPortPty, CarrierFollowsTheOtherEnd) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    OpenResult r = TermiosPort::open(pair.slavePath(), {.baud = 9600});
    ASSERT_TRUE(r) << r.error.reason;
    EXPECT_TRUE(r.port->modemLines().dcd);
    pair.takeMaster().reset();
    EXPECT_FALSE(r.port->modemLines().dcd);
    std::uint8_t buf[8];
    EXPECT_EQ(r.port->read(buf), 0u);
    EXPECT_EQ(r.port->write(bytes("x")), 0u);
}

TEST(TermiosPortOpen, SecondOpenIsAlreadyOpen) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    OpenResult first = TermiosPort::open(pair.slavePath(), {.baud = 9600});
    ASSERT_TRUE(first) << first.error.reason;
    OpenResult second = TermiosPort::open(pair.slavePath(), {.baud = 9600});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error.kind, OpenErrorKind::AlreadyOpen);
    EXPECT_EQ(second.error.device, pair.slavePath());
}

TEST(TermiosPortOpen, PortLockedByAnotherProcessIsAlreadyOpen) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) { // only async-signal-safe calls here
        int fd = open(pair.slavePath().c_str(), O_RDWR | O_NOCTTY);
        char ok = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');

    OpenResult r = TermiosPort::open(pair.slavePath(), {.baud = 9600});
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error.kind, OpenErrorKind::AlreadyOpen);
    EXPECT_FALSE(r.error.reason.empty());

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    OpenResult again = TermiosPort::open(pair.slavePath(), {.baud = 9600});
    EXPECT_TRUE(again) << again.error.reason;
}

TEST(TermiosPortOpen, MissingDeviceIsNotPresent) {
    OpenResult r = TermiosPort::open("/dev/ttyTelvoraMissing9", {.baud = 9600});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error.kind, OpenErrorKind::NotPresent);
    EXPECT_EQ(r.error.device, "/dev/ttyTelvoraMissing9");
    EXPECT_EQ(r.error.reason, "No such file or directory");
}

TEST(TermiosPortOpen, RegularFileIsNotATerminal) {
    char path[] = "/tmp/telvora-notatty-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    OpenResult r = TermiosPort::open(path, {.baud = 9600});
    unlink(path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error.kind, OpenErrorKind::Other);
    EXPECT_EQ(r.error.reason, "not a terminal device");
}

TEST(OpenError, KindsAndReasonsFromErrno) {
    struct Case {
        int errnum;
        OpenErrorKind kind;
    };
    const Case cases[] = {
        {ENOENT, OpenErrorKind::NotPresent},      {ENODEV, OpenErrorKind::NotPresent},
        {ENXIO, OpenErrorKind::NotPresent},       {EIO, OpenErrorKind::NotPresent},
        {EBUSY, OpenErrorKind::AlreadyOpen},      {EWOULDBLOCK, OpenErrorKind::AlreadyOpen},
        {ENOMEM, OpenErrorKind::NoMemory},        {EACCES, OpenErrorKind::PermissionDenied},
        {EPERM, OpenErrorKind::PermissionDenied}, {EINVAL, OpenErrorKind::Other},
    };
    for (const auto& c : cases) {
        OpenError e = openErrorFromErrno(c.errnum, "/dev/ttyS1");
        EXPECT_EQ(e.kind, c.kind) << c.errnum;
        EXPECT_EQ(e.device, "/dev/ttyS1");
        EXPECT_FALSE(e.reason.empty());
    }
    OpenError denied = openErrorFromErrno(EACCES, "/dev/ttyS0");
    EXPECT_NE(denied.reason.find("Permission denied"), std::string::npos);
    EXPECT_NE(denied.reason.find("\"dialout\""), std::string::npos);
}

} // namespace

namespace {

TEST(PtyPair, MasterCarrierDropsWhenTheSlaveCloses) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    EXPECT_TRUE(pair.master().modemLines().dcd);
    ASSERT_EQ(write(pair.slaveFd(), "ab", 2), 2);
    EXPECT_EQ(readAtLeast(pair.master(), 2), "ab");
    pair.closeSlave();
    EXPECT_FALSE(pair.master().modemLines().dcd);
}

TEST(PtyPair, PeerRunsOnTheSlave) {
    PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    StartResult peer = pair.startPeer({"sh", "-c", "read line; echo \"got $line\""});
    ASSERT_TRUE(peer.ok()) << peer.reason;
    // The slave is raw: the peer needs no line editing to see the line.
    ASSERT_EQ(pair.master().write(bytes("hello\n")), 6u);
    EXPECT_EQ(readContaining(pair.master(), "got hello\n"), "got hello\n");
    EXPECT_TRUE(peer.child.waitFor(std::chrono::seconds(10)));
    EXPECT_EQ(peer.child.exitCode(), 0);
}

} // namespace
