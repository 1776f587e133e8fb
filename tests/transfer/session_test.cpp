// The transfer frame on an in-memory line: our sender and receiver sessions driven by the
// tick dispatcher's steps, the end in state 10 with port settings restored, carrier loss,
// and a transfer that cannot start.
#include "platform/memory_line.h"
#include "shell/dispatcher.h"
#include "support/fake_host.h"
#include "temp_dir.h"
#include "transfer/dispatcher_binding.h"

#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::transfer;

namespace {

// Two sessions on the two ends of one in-memory line, each with its own fake host, activity state
// and tick dispatcher, so a test moves both sides only through dispatcher ticks. Member order
// matters: the line exists before a and b take its ends, and each dispatcher and session is built
// from members declared above it.
struct Rig {
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create(8192);
    std::unique_ptr<platform::SerialPort> a = line->end(platform::MemoryLine::A);
    std::unique_ptr<platform::SerialPort> b = line->end(platform::MemoryLine::B);
    test::FakeHost hostA, hostB;
    shell::ActivityState activityA, activityB;
    shell::TickDispatcher dispatcherA{activityA, hostA}, dispatcherB{activityB, hostB};
    TransferSession sender{*a, hostA}, receiver{*b, hostB};
    test::TempDir src, dst;

    // Each session's steps are bound to its own dispatcher, and both activities start in
    // shell::state::Terminal before any transfer is started.
    Rig() {
        bindTransferSteps(dispatcherA, activityA, sender);
        bindTransferSteps(dispatcherB, activityB, receiver);
        activityA.state = activityB.state = shell::state::Terminal;
    }
    // One round ticks A's dispatcher and then B's, so ticks(400) gives each side 400 ticks, the
    // sender's always first in a round.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            dispatcherA.tick();
            dispatcherB.tick();
        }
    }
};

// The names are looked up in dir; MissingFileDoesNotStart relies on a name that is not there.
TransferRequest sendReq(const test::TempDir& dir, std::vector<std::string> names, Protocol p) {
    TransferRequest r;
    r.protocol = p;
    r.direction = Direction::Send;
    r.transferDir = dir.path();
    r.names = std::move(names);
    return r;
}

// Both directories are set to dir with the name IN.BIN, yet in the YModem tests the files land
// under the names the sender sends (one.txt, two.txt).
TransferRequest recvReq(const test::TempDir& dir, Protocol p) {
    TransferRequest r;
    r.protocol = p;
    r.direction = Direction::Receive;
    r.downloadDir = dir.path();
    r.transferDir = dir.path();
    r.names = {"IN.BIN"};
    return r;
}

} // namespace

TEST(TransferSession, BatchEndsInTerminalStateWithSettingsRestored) {
    Rig r;
    // Port A gets 7 data bits, even parity and XON/XOFF both ways; the checks then expect 8 data
    // bits without XON/XOFF while the session runs and these settings back once it ends.
    platform::LineSettings seven;
    seven.dataBits = 7;
    seven.parity = platform::Parity::Even;
    seven.xonXoffIn = seven.xonXoffOut = true;
    r.a->configure(seven);
    test::writeFile(r.src / "one.txt", "first file");
    test::writeFile(r.src / "two.txt", std::string(5000, 'z'));
    // The receiver is started before the sender, both through startTransfer, which also sets each
    // activity's state (40 for the sender right after).
    ASSERT_TRUE(startTransfer(r.activityB, r.receiver, recvReq(r.dst, Protocol::YModem)));
    ASSERT_TRUE(startTransfer(r.activityA, r.sender,
                              sendReq(r.src, {"one.txt", "two.txt"}, Protocol::YModem)));
    EXPECT_EQ(r.activityA.state, 40);
    EXPECT_EQ(r.a->settings().dataBits, 8); // 8N1, no XON/XOFF while it runs
    EXPECT_FALSE(r.a->settings().xonXoffOut);
    // 400 rounds is only a bound for two small files; the checks below need both sides finished by
    // then.
    r.ticks(400);
    EXPECT_EQ(r.activityA.state, 10);
    EXPECT_EQ(r.activityB.state, 10);
    EXPECT_EQ(r.sender.resultCode(), 0);
    EXPECT_EQ(r.receiver.resultCode(), 0);
    EXPECT_EQ(test::readFile(r.dst / "one.txt"), "first file");
    EXPECT_EQ(test::readFile(r.dst / "two.txt"), std::string(5000, 'z'));
    EXPECT_EQ(r.a->settings().dataBits, 7); // the session's own settings are back
    EXPECT_TRUE(r.a->settings().xonXoffOut);
    EXPECT_EQ(r.hostA.beeps, 1);
    EXPECT_EQ(r.hostA.statuses.back(), "Transfer Complete - two.txt");
}

TEST(TransferSession, CarrierLossEndsWith1315AndKeepsThePartialFile) {
    Rig r;
    test::writeFile(r.src / "big.bin", std::string(200000, 'q'));
    ASSERT_TRUE(startTransfer(r.activityB, r.receiver, recvReq(r.dst, Protocol::YModem)));
    ASSERT_TRUE(
        startTransfer(r.activityA, r.sender, sendReq(r.src, {"big.bin"}, Protocol::YModem)));
    // B's dispatcher reads carrier from line end B's DCD and, on loss, aborts a running receiver
    // with 1315; the checks expect result code 5 and the Loss of Carrier status from that.
    r.dispatcherB.hooks().carrierPresent = [&] { return r.b->modemLines().dcd; };
    r.dispatcherB.hooks().carrierLost = [&] {
        if (r.receiver.running()) r.receiver.abort(1315);
    };
    // Five rounds let the 200000-byte transfer begin, so big.bin already holds data when the
    // carrier drops.
    r.ticks(5);
    r.line->setCarrier(platform::MemoryLine::B, false);
    r.activityB.connection = shell::ConnectionKind::Modem;
    // Only B's dispatcher ticks from here, at most 100 times, until the receiver has ended.
    for (int i = 0; i < 100 && r.receiver.running(); ++i)
        r.dispatcherB.tick();
    EXPECT_FALSE(r.receiver.running());
    EXPECT_EQ(r.receiver.resultCode(), 5);
    EXPECT_EQ(r.hostB.statuses.back(), "Transfer Aborted -  Loss of Carrier");
    EXPECT_GT(std::filesystem::file_size(r.dst / "big.bin"), 0u);
}

TEST(TransferSession, MissingFileDoesNotStart) {
    Rig r;
    // With XModem and a name that is not in src, startTransfer fails at once: the activity is back
    // at 10, the session never runs, and the host's last status begins with the read error text.
    EXPECT_FALSE(
        startTransfer(r.activityA, r.sender, sendReq(r.src, {"nothere.txt"}, Protocol::XModem)));
    EXPECT_EQ(r.activityA.state, 10);
    EXPECT_FALSE(r.sender.running());
    EXPECT_EQ(r.sender.resultCode(), 14); // 1324 "Transfer Aborted File Read Error  "
    EXPECT_EQ(r.hostA.statuses.back().rfind("Transfer Aborted File Read Error  ", 0), 0u);
}
