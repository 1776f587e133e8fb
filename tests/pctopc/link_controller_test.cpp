// The PC-to-PC link in the program object, with no window and no timer: time is only the
// dispatcher's ticks (Program::tick), the line only the receive road (Program::serviceLine,
// called when the line's descriptor is ready, as the line watcher calls it). Against
// tvhost on a pty the link logs on, runs a command and gives the line back; against a
// line where nobody answers, it waits for ticks however often the line is serviced, and
// gives up after its logon attempts counted in ticks alone.
#include "host_rig.h"
#include "pctopc/link_controller.h"
#include "pctopc/results.h"
#include "platform/memory_line.h"
#include "shell/program.h"
#include "support/fake_host.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>

using namespace telvora;
using namespace telvora::pctopc;
namespace fs = std::filesystem;

namespace {

session::CurrentSession pcToPcSession() {
    session::CurrentSession c;
    c.record.sessionType = session::kPcToPcSession;
    c.record.connectLocal = 1;
    session::SetText(c.record.logonPassword, "plumb");
    c.fileName = "LINK.TSF";
    return c;
}

// Runs the program the way the main window does until done() holds: the line serviced
// whenever its descriptor is ready, a tick after every 55 ms the line stays quiet.
bool drive(shell::Program& program, const std::function<bool()>& done,
           std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until || !program.line()) return done();
        pollfd p{program.line()->fd(), POLLIN, 0};
        if (program.wantsWrite()) p.events |= POLLOUT;
        if (::poll(&p, 1, 55) > 0)
            program.serviceLine();
        else
            program.tick();
    }
    return true;
}

} // namespace

TEST(LinkController, LogsOnAndRunsOffTheTickAndTheReceiveRoadThenGivesTheLineBack) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "pctopc" / "controller";
    fs::remove_all(dir);
    fs::create_directories(dir / "host");
    std::ofstream(dir / "BHOSTARO.BAT", std::ios::binary) << "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r";
    test::HostLine hostLine(dir);
    ASSERT_TRUE(hostLine.ok()) << hostLine.error();

    test::FakeHost host;
    shell::ProgramSettings settings;
    settings.ports[0] = hostLine.linePath();
    shell::Program program(host, settings);
    test::StreamTaker terminal;
    program.setTerminalOwner(&terminal);
    LinkController controller(program);
    controller.macroMode = [] { return true; }; // kept for PCTOPC(: no file manager
    bool claimedAtEnd = true, openAtEnd = false;
    controller.ended.add([&] {
        claimedAtEnd = program.lineClaimed();
        openAtEnd = program.line() != nullptr;
    });
    program.applySession(pcToPcSession());
    ASSERT_TRUE(program.startSession());

    // The link starts on the first tick on line, not inside the start sequence.
    EXPECT_FALSE(controller.running());
    EXPECT_TRUE(controller.loggingOn());
    EXPECT_FALSE(program.lineClaimed());
    program.tick();
    ASSERT_TRUE(controller.running());
    EXPECT_TRUE(program.lineClaimed());

    ASSERT_TRUE(drive(program, [&] { return !controller.loggingOn(); }));
    HostaroLink* link = controller.macroLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(controller.logonAttempts(), 1);
    EXPECT_EQ(link->privilege(), 3);
    link->command(PacketType::CurrentDirectory, {});
    ASSERT_TRUE(drive(program, [&] { return !link->busy(); }));
    EXPECT_EQ(link->result(), kOk);
    const std::string current(link->replyData().begin(), link->replyData().end());
    EXPECT_EQ(current.substr(0, 3), "C:\\");
    EXPECT_TRUE(terminal.kept.empty()); // every byte of the host went to the link

    controller.close();
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(claimedAtEnd); // the line was given back before it closed
    EXPECT_TRUE(openAtEnd);
    EXPECT_EQ(program.line(), nullptr); // a local connection ends with the link
    EXPECT_TRUE(host.boxes.empty());
}

TEST(LinkController, CountsItsTimeInDispatcherTicksOnly) {
    test::FakeHost host;
    auto wire = platform::MemoryLine::create();
    std::unique_ptr<platform::SerialPort> far = wire->end(platform::MemoryLine::B);
    shell::Program program(host, shell::ProgramSettings{},
                           [&](const std::string& dev, const platform::LineSettings&) {
                               platform::OpenResult r;
                               r.port = wire->end(platform::MemoryLine::A, dev);
                               return r;
                           });
    test::StreamTaker terminal;
    program.setTerminalOwner(&terminal);
    LinkController controller(program);
    program.applySession(pcToPcSession());
    ASSERT_TRUE(program.startSession());
    program.tick();
    ASSERT_TRUE(controller.running());
    std::uint8_t buf[256];
    ASSERT_GT(far->read(buf), 0u); // the logon went out

    // Nobody answers. Without ticks the link waits, however often the line is serviced.
    for (int i = 0; i < 10000; ++i)
        program.serviceLine();
    EXPECT_TRUE(controller.loggingOn());
    EXPECT_EQ(controller.logonAttempts(), 1);
    EXPECT_TRUE(host.boxes.empty());

    // Ticks alone, as fast as they come, run its time-outs and its retries to the end.
    int ticks = 0;
    while (controller.running() && ticks < 100000) {
        program.tick();
        ++ticks;
        while (far->read(buf) > 0) {
        }
    }
    EXPECT_FALSE(controller.running());
    EXPECT_EQ(controller.logonAttempts(), LinkController::kLogonAttempts);
    EXPECT_GT(ticks, (LinkController::kLogonAttempts - 1) * LinkController::kLogonRetryTicks);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, kTimedOut);
    EXPECT_FALSE(program.lineClaimed());
    EXPECT_EQ(program.line(), nullptr);

    // The line's bytes are the terminal's again in a new session that is not PC to PC.
    auto terminalSession = pcToPcSession();
    terminalSession.record.sessionType = session::kTerminalSession;
    program.applySession(terminalSession);
    ASSERT_TRUE(program.startSession());
    const std::uint8_t hello[] = {'h', 'i'};
    far->write(hello);
    program.tick();
    EXPECT_FALSE(controller.running());
    EXPECT_EQ(terminal.kept, (std::vector<std::uint8_t>{'h', 'i'}));
}
