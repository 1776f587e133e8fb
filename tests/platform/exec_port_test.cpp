// ExecPort: programs on a fresh pty, carrier while they run, and their end.
#include "platform/exec_port.h"
#include "platform/port_factory.h"
#include "port_test_util.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace telvora::platform;
using namespace telvora::platform::test;

namespace {

// Polls for at most 2000 × 5 ms, about 10 seconds, and reports whether the program ended within
// that time.
bool waitUntilEnded(ExecPort& port) {
    for (int i = 0; i < 2000 && port.running(); ++i)
        usleep(5000);
    return !port.running();
}

// Everything the program printed: reads until it has ended and nothing is left.
std::string readToEnd(ExecPort& port) {
    std::string out;
    std::uint8_t buf[512];
    for (int i = 0; i < 2000; ++i) {
        bool ended = !port.running(); // checked before the read: output precedes the end
        std::size_t n = port.read(buf);
        // Whatever arrived is kept even on the pass that ends the loop.
        out.append(reinterpret_cast<char*>(buf), n);
        if (n == 0 && ended) break;
        if (n == 0) usleep(5000);
    }
    return out;
}

// The pid is gone when waitpid reports ECHILD, meaning it is no longer our child because the port
// has already reaped it, and kill(pid, 0) fails, meaning no process has that pid.
bool reaped(pid_t pid) {
    errno = 0;
    return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD && kill(pid, 0) != 0;
}

// Opens through the factory, as the program itself does, and moves ownership from the generic port
// pointer to an ExecPort pointer so the tests can call pid, running and exitCode.
std::unique_ptr<ExecPort> openExec(const std::string& deviceSpec,
                                   const LineSettings& s = {.baud = 9600}) {
    OpenResult r = openPort(deviceSpec, s);
    EXPECT_TRUE(r) << r.error.reason;
    if (!r) return nullptr;
    auto* exec = dynamic_cast<ExecPort*>(r.port.get());
    EXPECT_NE(exec, nullptr);
    r.port.release();
    return std::unique_ptr<ExecPort>(exec);
}

TEST(ExecPort, ProgramSeesTheLineSpeedOnItsTerminal) {
    // The line settings are given positionally: 38400 baud, 8 data bits, odd parity and two stop
    // bits, which stty reports as "speed 38400 baud", "parodd" and "cstopb".
    auto port = openExec("exec:stty -a", {38400, 8, Parity::Odd, StopBits::Two});
    ASSERT_TRUE(port);
    std::string out = readToEnd(*port);
    EXPECT_TRUE(hasWord(out, "speed 38400 baud")) << out;
    EXPECT_TRUE(hasWord(out, "parodd")) << out;
    EXPECT_TRUE(hasWord(out, "cstopb")) << out;
    // No screen size is passed here, so the pty is expected to report 24 rows.
    EXPECT_TRUE(hasWord(out, "rows 24")) << out;
}

TEST(ExecPort, ProgramHasThePtyAsControllingTerminal) {
    // "tty" prints the name of its stdin terminal; /dev/tty opens only with a controlling one.
    auto port = openExec("exec:sh -c \"tty && : < /dev/tty && echo ctty-ok\"");
    ASSERT_TRUE(port);
    std::string out = readContaining(*port, "ctty-ok");
    EXPECT_NE(out.find("/dev/pts/"), std::string::npos) << out;
    EXPECT_NE(out.find("ctty-ok"), std::string::npos) << out;
}

TEST(ExecPort, CarrierUpWhileRunningAndDownAfterExit) {
    auto port = openExec("exec:cat");
    ASSERT_TRUE(port);
    // The carrier is up as soon as the program is running, before it has written anything.
    EXPECT_TRUE(port->modemLines().dcd);
    ASSERT_EQ(port->write(bytes("ping\n")), 5u);
    // The cooked pty first echoes the typed "ping" with a CR LF and then cat copies it, so waiting
    // for "ping\r\nping" covers both.
    EXPECT_NE(readContaining(*port, "ping\r\nping").find("ping"), std::string::npos);
    EXPECT_TRUE(port->modemLines().dcd);
    ASSERT_EQ(port->write(bytes("\x04")), 1u); // end of file for cat on a cooked terminal
    ASSERT_TRUE(waitUntilEnded(*port));
    EXPECT_FALSE(port->modemLines().dcd);
    // Once cat has exited the carrier is down, and cat's exit status 0 is available.
    EXPECT_EQ(port->exitCode(), 0);
}

TEST(ExecPort, OutputLeftAfterExitIsReadThenZero) {
    auto port = openExec("exec:echo 'left over'");
    ASSERT_TRUE(port);
    ASSERT_TRUE(waitUntilEnded(*port));
    // The pty turns echo's newline into CR LF, and the output is still readable after the program
    // has ended.
    EXPECT_EQ(readToEnd(*port), "left over\r\n");
    std::uint8_t buf[16];
    // When the program has ended and its output is drained, every later read returns 0 without
    // blocking.
    EXPECT_EQ(port->read(buf), 0u);
    EXPECT_EQ(port->read(buf), 0u);
    EXPECT_FALSE(port->modemLines().dcd);
}

TEST(ExecPort, DestroyingHangsUpAndReaps) {
    auto port = openExec("exec:sleep 600");
    ASSERT_TRUE(port);
    pid_t pid = port->pid();
    ASSERT_GT(pid, 0);
    // Destroying the port is all it takes: the child must be gone and reaped after the reset.
    port.reset();
    EXPECT_TRUE(reaped(pid));
}

TEST(ExecPort, ProgramIgnoringHangupIsStillReaped) {
    auto port = openExec("exec:sh -c \"trap '' HUP; echo ready; exec sleep 600\"");
    ASSERT_TRUE(port);
    // Waiting for "ready" makes sure the trap is set before the port hangs up.
    readContaining(*port, "ready");
    pid_t pid = port->pid();
    ASSERT_GT(pid, 0);
    auto start = std::chrono::steady_clock::now();
    port.reset(); // SIGHUP is ignored: the bounded wait ends in SIGKILL
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(reaped(pid));
    EXPECT_LT(took, std::chrono::seconds(10)); // a bound, not a speed figure
}

TEST(ExecPort, OpenFailures) {
    // A program that cannot be found is reported as NotPresent, with the full device text,
    // including "exec:", and the system's error text in the reason.
    OpenResult missing = openPort("exec:telvora-no-such-program --x", {.baud = 9600});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error.kind, OpenErrorKind::NotPresent);
    EXPECT_EQ(missing.error.device, "exec:telvora-no-such-program --x");
    EXPECT_NE(missing.error.reason.find("No such file or directory"), std::string::npos);

    // Splitting errors reach the caller unchanged as the reason, with kind Other.
    OpenResult quote = openPort("exec:echo 'open", {.baud = 9600});
    ASSERT_FALSE(quote);
    EXPECT_EQ(quote.error.kind, OpenErrorKind::Other);
    EXPECT_EQ(quote.error.reason, "unterminated single quote");

    OpenResult empty = openPort("exec:   ", {.baud = 9600});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error.reason, "empty command");
}

TEST(PortFactory, NamesChooseTheKindOfPort) {
    // The "exec:" prefix selects an ExecPort, and the port keeps the whole text as its name.
    OpenResult exec = openPort("exec:true", {.baud = 9600});
    ASSERT_TRUE(exec) << exec.error.reason;
    EXPECT_NE(dynamic_cast<ExecPort*>(exec.port.get()), nullptr);
    EXPECT_EQ(exec.port->name(), "exec:true");

    OpenResult dev = openPort("/dev/ttyTelvoraMissing0", {.baud = 9600});
    ASSERT_FALSE(dev);
    EXPECT_EQ(dev.error.kind, OpenErrorKind::NotPresent);
    EXPECT_EQ(dev.error.device, "/dev/ttyTelvoraMissing0");

    // An empty device name counts as a device that is not present.
    EXPECT_EQ(openPort("", {.baud = 9600}).error.kind, OpenErrorKind::NotPresent);
}

} // namespace
