/*
 * Drives Program over an in-memory line that holds 64 bytes in flight. The fixture's opener
 * records the device and settings it was asked for, and either fails with a chosen errno or hands
 * out end A while the test uses end B. Toggles start, pause and stop the session, and each
 * Program::tick moves data and timers along. Message boxes land in the fake host, so tests check
 * their text ids.
 */
#include "platform/memory_line.h"
#include "shell/command_ids.h"
#include "shell/program.h"
#include "support/fake_host.h"
#include "support/screen_stand_in.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::shell;

namespace {

// Members are built in declaration order, so host, line and the opener's record fields exist
// before program is constructed around them.
struct Fixture {
    test::FakeHost host;
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create(64);
    std::string openedDevice;
    platform::LineSettings opened;
    int failWith = 0; // errno of a failed open
    Program program{host, ProgramSettings{},
                    [this](const std::string& dev, const platform::LineSettings& s) {
                        openedDevice = dev;
                        opened = s;
                        // A nonzero failWith turns the open into an error built from that errno
                        // and the device name, with no port.
                        if (failWith) {
                            platform::OpenResult r;
                            r.error = platform::openErrorFromErrno(failWith, dev);
                            return r;
                        }
                        platform::OpenResult r;
                        r.port = line->end(platform::MemoryLine::A, dev);
                        return r;
                    }};
    std::unique_ptr<platform::SerialPort> peer = line->end(platform::MemoryLine::B);
    test::ScreenStandIn terminal; // takes every received byte
    std::string& received = terminal.text;

    // A local session, which needs no number, on port index 1 at baud index 9. Port index 1 opens
    // /dev/ttyS1 and is shown as COM2.
    Fixture() {
        program.setTerminalOwner(&terminal);
        session::SessionRecord r;
        r.connectLocal = 1;
        r.portIndex = 1;
        r.baudIndex[1] = 9; // 115200
        session::CurrentSession c;
        c.record = r;
        c.directory = "/tmp";
        c.fileName = "TEST.TSF";
        program.applySession(c);
    }
    // Drains end B until a read returns nothing, so one call takes everything the program has put
    // on the line so far.
    std::string peerReads() {
        std::string s;
        std::uint8_t buf[256];
        while (std::size_t n = peer->read(buf))
            s.append(buf, buf + n);
        return s;
    }
};

} // namespace

TEST(Program, StartOpensTheSessionsPortAtItsSpeedAndStopCloses) {
    Fixture f;
    f.program.pressToggle(base::Toggle::Start);
    EXPECT_TRUE(f.program.toggles().on(base::Toggle::Start));
    EXPECT_EQ(f.openedDevice, "/dev/ttyS1");
    EXPECT_EQ(f.opened.baud, 115200u);
    EXPECT_EQ(f.program.activity().state, state::Terminal);
    EXPECT_EQ(f.program.activity().status, ConnectionStatus::OnLineLocal);
    // Command 203 carries the Start/Stop caption, which follows the toggle.
    EXPECT_EQ(f.program.menus().text(203), "&Stop Session");

    const std::uint8_t hello[] = {'h', 'i'};
    f.peer->write(hello);
    f.program.tick();
    EXPECT_EQ(f.received, "hi");

    f.program.pressToggle(base::Toggle::Start);
    EXPECT_FALSE(f.program.port());
    EXPECT_EQ(f.program.activity().state, state::Idle);
    EXPECT_EQ(f.program.menus().text(203), "&Start Session");
    // Open Session must be usable again after stop, unless this menu set does not offer it.
    EXPECT_TRUE(f.program.menus().enabled(shell::cmd::OpenSession) ||
                !f.program.menus().provided(shell::cmd::OpenSession));
}

TEST(Program, OpenFailureShowsItsMessageWithThePortAndTheReason) {
    struct Case {
        int err;
        int id;
        const char* reason;
    } cases[] = {{EBUSY, 1587, "Device or resource busy"},
                 {ENOENT, 1585, "No such file or directory"},
                 {EACCES, 4070, "Permission denied"}};
    // Each case gets a fresh fixture, so each failure shows exactly one box: EBUSY gives 1587,
    // ENOENT 1585 and EACCES 4070. Each box names COM2 with its device and the system's reason
    // text.
    for (auto c : cases) {
        Fixture f;
        f.failWith = c.err;
        f.program.pressToggle(base::Toggle::Start);
        EXPECT_FALSE(f.program.toggles().on(base::Toggle::Start));
        ASSERT_EQ(f.host.boxes.size(), 1u);
        EXPECT_EQ(f.host.boxes[0].textId, c.id);
        EXPECT_NE(f.host.boxes[0].text.find("COM2 (/dev/ttyS1"), std::string::npos);
        EXPECT_NE(f.host.boxes[0].text.find(c.reason), std::string::npos);
        EXPECT_EQ(f.program.activity().status, ConnectionStatus::Down);
        EXPECT_EQ(f.program.menus().text(203), "&Start Session");
    }
}

TEST(Program, NoNumberAndNotLocalAsksAndNoLeavesTheLineClosed) {
    Fixture f;
    auto c = f.program.session();
    c.record.connectLocal = 0;
    f.program.applySession(c);
    // 4009 asks whether to go on without a number; answering No must leave the port closed and the
    // toggle off.
    f.host.answers = {base::Button::No};
    f.program.pressToggle(base::Toggle::Start);
    EXPECT_EQ(f.host.boxes.at(0).textId, 4009);
    EXPECT_FALSE(f.program.port());
    EXPECT_FALSE(f.program.toggles().on(base::Toggle::Start));
}

// The question is about the number the dialer would call: the host's number for a PC-to-PC
// session, the session's own for a terminal session.
TEST(Program, TheNumberAskedAboutIsTheOneTheSessionTypeDials) {
    struct Case {
        session::SessionType type;
        const char* dialNumber;
        const char* hostaroPhone;
        bool asks;
    } cases[] = {
        {session::kTerminalSession, "", "5550199", true},
        {session::kTerminalSession, "5550142", "", false},
        {session::kPcToPcSession, "5550142", "", true},
        {session::kPcToPcSession, "", "5550199", false},
    };
    // A terminal session dials dialNumber and a PC-to-PC session dials hostaroPhone. Only an empty
    // number of the kind that is dialed brings up the 4009 question.
    for (const Case& k : cases) {
        Fixture f;
        auto c = f.program.session();
        c.record.connectLocal = 0;
        c.record.sessionType = k.type;
        session::SetText(c.record.dialNumber, k.dialNumber);
        session::SetText(c.record.hostaroPhone, k.hostaroPhone);
        f.program.applySession(c);
        f.host.answers = {base::Button::No};
        f.program.pressToggle(base::Toggle::Start);
        const bool asked = !f.host.boxes.empty() && f.host.boxes[0].textId == 4009;
        EXPECT_EQ(asked, k.asks) << int(k.type) << " " << k.dialNumber << "/" << k.hostaroPhone;
    }
}

TEST(Program, SendingKeepsWhatTheFullQueueDidNotTakeAndNeverDropsIt) {
    Fixture f;
    f.program.pressToggle(base::Toggle::Start);
    std::string big(1000, 'x');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    // 1000 bytes go into a line that holds 64 in flight; the rest waits in the program's queue.
    f.program.send(std::span(reinterpret_cast<const std::uint8_t*>(big.data()), big.size()));
    EXPECT_GT(f.program.unsent(), 0u); // the line holds only 64 bytes in flight
    std::string got;
    // Each round drains B and lets a tick top the line up again. 1000 bytes need at least 16
    // rounds of 64, well inside the 100 allowed.
    for (int i = 0; i < 100 && got.size() < big.size(); ++i) {
        got += f.peerReads();
        f.program.tick();
    }
    EXPECT_EQ(got, big);
}

TEST(Program, ProgramLineEndingHangsUpAfterTheGraceWithNoCarrier) {
    Fixture f;
    f.openedDevice.clear();
    ProgramSettings s;
    // Port index 1 now opens an exec: device instead of /dev/ttyS1. Assigning settings() leaves
    // every other field at its default.
    s.ports[1] = "exec:fake";
    f.program.settings() = s;
    f.program.pressToggle(base::Toggle::Start);
    // With carrier dropped at the program's end, 30 ticks reach CarrierCheck. 10 more bring box
    // 4005, and 30 after that end in Idle with the port closed.
    f.line->setCarrier(platform::MemoryLine::A, false);
    for (int i = 0; i < 30; ++i)
        f.program.tick();
    EXPECT_EQ(f.program.activity().state, state::CarrierCheck);
    for (int i = 0; i < 10; ++i)
        f.program.tick();
    EXPECT_EQ(f.host.boxes.at(0).textId, 4005);
    for (int i = 0; i < 30; ++i)
        f.program.tick();
    EXPECT_EQ(f.program.activity().state, state::Idle);
    EXPECT_FALSE(f.program.port());
}

TEST(Program, PauseHoldsTheDisplayAndReturnsToTheTerminal) {
    Fixture f;
    f.program.pressToggle(base::Toggle::Start);
    f.program.pressToggle(base::Toggle::Pause);
    EXPECT_EQ(f.program.activity().state, state::Select);
    f.program.pressToggle(base::Toggle::Pause);
    EXPECT_EQ(f.program.activity().state, state::Terminal);
}

// The one send road: control notation expanded, what is sent echoed when the session
// echoes and shown to whoever records it; "^$n" breaks the line for n ms in ticks and
// sends nothing, also when n is shorter than one tick (the break still ends).
TEST(Program, ControlTextIsSentEchoedRecordedOrBreaksTheLine) {
    // The rows show how control text is handled: ^M sends a carriage return, ^^ a single caret,
    // and a trailing caret nothing. ^@ ends the text. ^$n starts a break instead of sending: 4
    // ticks for 250 ms and 1 tick for 10 ms. A bare ^$ neither sends nor breaks.
    struct Row {
        const char* text;
        bool echoes;
        const char* onLine;
        const char* echoed;
        std::uint32_t breakTicks; // 0: no break
    } rows[] = {
        {"AT^M", false, "AT\r", "", 0},  {"a^^b^", true, "a^b", "a^b", 0},
        {"^$250", true, "", "", 4},      {"^$10", false, "", "", 1},
        {"x^@never", true, "x", "x", 0}, {"^$", false, "", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Fixture f;
        // Local echo is a session terminal flag; without it localText hears nothing.
        if (r.echoes) f.program.session().record.termFlags |= session::kLocalEcho;
        std::string echoed, recorded;
        f.program.localText.add(
            [&](std::span<const std::uint8_t> b) { echoed.append(b.begin(), b.end()); });
        // sentTyped hears exactly what reached the line, whether or not it was echoed.
        f.program.sentTyped.add(
            [&](std::span<const std::uint8_t> b) { recorded.append(b.begin(), b.end()); });
        f.program.pressToggle(base::Toggle::Start);
        f.program.sendControlText(r.text);
        EXPECT_EQ(f.peerReads(), r.onLine);
        EXPECT_EQ(echoed, r.echoed);
        EXPECT_EQ(recorded, r.onLine);
        EXPECT_EQ(f.line->breakOn(platform::MemoryLine::A), r.breakTicks != 0);
        // The break must still be on before each of its ticks and off after the last one.
        for (std::uint32_t t = 0; t < r.breakTicks; ++t) {
            EXPECT_TRUE(f.line->breakOn(platform::MemoryLine::A)) << "tick " << t;
            f.program.tick();
        }
        EXPECT_FALSE(f.line->breakOn(platform::MemoryLine::A));
    }
}

// A break asks for the terminal state of a started session: none without a line.
TEST(Program, NoBreakWithoutAStartedSession) {
    Fixture f;
    // A break is refused without a line, granted once the session is started, and refused again
    // while that break is still running.
    EXPECT_FALSE(f.program.startBreak(250));
    f.program.pressToggle(base::Toggle::Start);
    EXPECT_TRUE(f.program.startBreak(250));
    EXPECT_FALSE(f.program.startBreak(250)); // one at a time
}
