// The transfer controller as the running program uses it: two programs on an in-memory
// line (or one on a real peer's pty), each with its terminal as the default owner of the
// received stream, ticked like the main window ticks them. A transfer claims the stream,
// runs from the line and the tick dispatcher's states, and hands the line back.
#include "platform/memory_line.h"
#include "shell/program.h"
#include "support/fake_host.h"
#include "support/screen_stand_in.h"
#include "temp_dir.h"
#include "transfer/transfer_controller.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace telvora;
using namespace telvora::transfer;

namespace {

using Screen = test::ScreenStandIn;

// One end: a program whose port is a side of the shared line, with its controller.
struct End {
    test::FakeHost host;
    shell::Program program;
    TransferController controller{program};
    Screen screen;

    End(std::shared_ptr<platform::MemoryLine> line, platform::MemoryLine::Side side,
        std::string device)
        : program(host, shell::ProgramSettings{},
                  [line, side, device](const std::string&, const platform::LineSettings&) {
                      platform::OpenResult r;
                      r.port = line->end(side, device);
                      return r;
                  }) {
        screen.program = &program;
        program.setTerminalOwner(&screen);
        session::CurrentSession c;
        c.record.connectLocal = 1;
        program.applySession(c);
        program.pressToggle(base::Toggle::Start);
    }
};

struct Rig {
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create(8192);
    End a{line, platform::MemoryLine::A, "/dev/ttyS0"};
    // The far end looks like a program line, so its carrier is watched.
    End b{line, platform::MemoryLine::B, "exec:peer"};
    test::TempDir src, dst;

    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            a.program.tick();
            b.program.tick();
        }
    }
};

TransferRequest sendReq(const test::TempDir& dir, std::vector<std::string> names, Protocol p) {
    TransferRequest r;
    r.protocol = p;
    r.direction = Direction::Send;
    r.transferDir = dir.path();
    r.names = std::move(names);
    return r;
}

TransferRequest recvReq(const test::TempDir& dir, Protocol p) {
    TransferRequest r;
    r.protocol = p;
    r.direction = Direction::Receive;
    r.downloadDir = dir.path();
    r.transferDir = dir.path();
    r.names = {"IN.BIN"};
    return r;
}

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

TEST(TransferController, BatchEndsInTerminalStateWithSettingsRestored) {
    Rig r;
    platform::LineSettings seven = r.a.program.port()->settings();
    seven.dataBits = 7;
    seven.parity = platform::Parity::Even;
    seven.xonXoffIn = seven.xonXoffOut = true;
    r.a.program.port()->configure(seven);
    test::writeFile(r.src / "one.txt", "first file");
    test::writeFile(r.src / "two.txt", std::string(5000, 'z'));
    ASSERT_TRUE(r.b.controller.start(recvReq(r.dst, Protocol::YModem)));
    ASSERT_TRUE(r.a.controller.start(sendReq(r.src, {"one.txt", "two.txt"}, Protocol::YModem)));
    EXPECT_EQ(r.a.program.activity().state, 40);
    EXPECT_TRUE(r.a.program.lineClaimed());
    EXPECT_TRUE(r.a.program.toggles()[base::Toggle::Start].disabled);
    EXPECT_EQ(r.a.program.port()->settings().dataBits, 8); // 8N1, no XON/XOFF while it runs
    EXPECT_FALSE(r.a.program.port()->settings().xonXoffOut);
    r.ticks(400);
    EXPECT_EQ(r.a.program.activity().state, 10);
    EXPECT_EQ(r.b.program.activity().state, 10);
    EXPECT_FALSE(r.a.program.lineClaimed());
    EXPECT_FALSE(r.a.program.toggles()[base::Toggle::Start].disabled);
    EXPECT_EQ(r.a.controller.resultCode(), 0);
    EXPECT_EQ(r.b.controller.resultCode(), 0);
    EXPECT_EQ(test::readFile(r.dst / "one.txt"), "first file");
    EXPECT_EQ(test::readFile(r.dst / "two.txt"), std::string(5000, 'z'));
    EXPECT_EQ(r.a.program.port()->settings().dataBits, 7); // the session's own are back
    EXPECT_TRUE(r.a.program.port()->settings().xonXoffOut);
    EXPECT_EQ(r.a.host.beeps, 1);
    EXPECT_EQ(r.a.host.statuses.back(), "Transfer Complete - two.txt");
    // Nothing of the transfer reached either terminal.
    EXPECT_EQ(r.a.screen.text, "");
    EXPECT_EQ(r.b.screen.text, "");
}

// Our ZModem sender meets a YModem receiver: its 'C' makes the sender fall back, and the
// same files go by YModem; the result is the YModem transfer's.
TEST(TransferController, ZmodemFallsBackToYmodem) {
    Rig r;
    test::writeFile(r.src / "f.txt", std::string(3000, 'f'));
    ASSERT_TRUE(r.b.controller.start(recvReq(r.dst, Protocol::YModem)));
    ASSERT_TRUE(r.a.controller.start(sendReq(r.src, {"f.txt"}, Protocol::ZModem)));
    r.ticks(600);
    EXPECT_FALSE(r.a.controller.running());
    EXPECT_EQ(r.a.controller.resultCode(), 0);
    EXPECT_EQ(r.b.controller.resultCode(), 0);
    EXPECT_EQ(test::readFile(r.dst / "f.txt"), std::string(3000, 'f'));
}

// What the host sends after the transfer's last byte is the terminal's again.
TEST(TransferController, BytesAfterTheTransferReachTheTerminal) {
    Rig r;
    test::writeFile(r.src / "f.txt", "data");
    ASSERT_TRUE(r.b.controller.start(recvReq(r.dst, Protocol::ZModem)));
    ASSERT_TRUE(r.a.controller.start(sendReq(r.src, {"f.txt"}, Protocol::ZModem)));
    for (int i = 0; i < 600 && r.a.controller.running(); ++i)
        r.ticks(1);
    ASSERT_FALSE(r.a.controller.running());
    r.a.program.send(bytes("after-transfer$ "));
    r.ticks(40);
    EXPECT_FALSE(r.b.controller.running());
    EXPECT_EQ(r.b.controller.resultCode(), 0);
    EXPECT_EQ(test::readFile(r.dst / "f.txt"), "data");
    EXPECT_EQ(r.b.screen.text, "after-transfer$ ");
}

// The carrier drops mid-transfer: the program's own carrier watch ends the transfer with
// 1315, hangs up, and the partial file is kept.
TEST(TransferController, CarrierLossThroughTheProgramEndsWith1315) {
    Rig r;
    test::writeFile(r.src / "big.bin", std::string(400000, 'q'));
    ASSERT_TRUE(r.b.controller.start(recvReq(r.dst, Protocol::YModem)));
    ASSERT_TRUE(r.a.controller.start(sendReq(r.src, {"big.bin"}, Protocol::YModem)));
    for (int i = 0; i < 200 && r.b.controller.session()->snapshot().blockCount < 5; ++i)
        r.ticks(1);
    ASSERT_GE(r.b.controller.session()->snapshot().blockCount, 5u);
    r.line->setCarrier(platform::MemoryLine::B, false);
    for (int i = 0; i < 100 && r.b.controller.running(); ++i)
        r.b.program.tick();
    EXPECT_FALSE(r.b.controller.running());
    EXPECT_EQ(r.b.controller.resultCode(), 5);
    EXPECT_EQ(r.b.controller.lastMessage(), 1315);
    ASSERT_FALSE(r.b.host.boxes.empty());
    EXPECT_EQ(r.b.host.boxes.back().textId, 4005); // "No Carrier"
    EXPECT_EQ(r.b.program.activity().state, shell::state::HangUp1);
    EXPECT_GT(std::filesystem::file_size(r.dst / "big.bin"), 0u);
}

TEST(TransferController, MissingFileDoesNotStart) {
    Rig r;
    EXPECT_FALSE(r.a.controller.start(sendReq(r.src, {"nothere.txt"}, Protocol::XModem)));
    EXPECT_EQ(r.a.program.activity().state, 10);
    EXPECT_FALSE(r.a.controller.running());
    EXPECT_FALSE(r.a.program.lineClaimed());
    EXPECT_FALSE(r.a.program.toggles()[base::Toggle::Start].disabled);
    EXPECT_EQ(r.a.controller.resultCode(), 14); // 1324 "Transfer Aborted File Read Error  "
    EXPECT_EQ(r.a.host.statuses.back().rfind("Transfer Aborted File Read Error  ", 0), 0u);
}

TEST(TransferController, NoTransferWithoutALine) {
    test::FakeHost host;
    shell::Program program(host, shell::ProgramSettings{});
    TransferController controller(program);
    test::TempDir d;
    EXPECT_FALSE(controller.start(recvReq(d, Protocol::ZModem)));
    EXPECT_EQ(controller.resultCode(), 246);
}

// A streaming sender whose output fills the line is woken by room on the line, as the
// line watcher wakes it, not by the next tick: once the stream runs, the file goes
// through with no tick at all.
TEST(TransferController, AStreamingSenderGoesOnWhenTheLineHasRoom) {
    Rig r;
    const std::string data(200000, 's');
    test::writeFile(r.src / "s.bin", data);
    ASSERT_TRUE(r.b.controller.start(recvReq(r.dst, Protocol::ZModem)));
    ASSERT_TRUE(r.a.controller.start(sendReq(r.src, {"s.bin"}, Protocol::ZModem)));
    auto received = [&] { return r.b.controller.session()->engine()->progress().bytesDone; };
    for (int i = 0; i < 100 && received() == 0; ++i)
        r.ticks(1);
    ASSERT_GT(received(), 0u);
    // Each end is served only when it has bytes to read or asks to be told of room.
    for (int i = 0; i < 100000 && received() < data.size(); ++i) {
        if (r.line->inFlight(platform::MemoryLine::B) > 0 || r.a.program.wantsWrite())
            r.a.program.serviceLine();
        if (r.line->inFlight(platform::MemoryLine::A) > 0 || r.b.program.wantsWrite())
            r.b.program.serviceLine();
    }
    EXPECT_EQ(received(), data.size());
}
