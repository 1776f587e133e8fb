// Faults on the line between us and lrzsz: a relay corrupts or drops chosen bytes, or
// puts CAN CAN where a reply belongs; each side cancels. The
// transfer must end with the right file or the right result code.
#include "interop_files.h"

using namespace telvora;
using namespace telvora::transfer;
using namespace telvora::test;

namespace {

// The line of PeerRig with a filter: direction 0 carries our bytes, 1 the peer's.
LineRelay::Options lineWith(LineRelay::Filter f) {
    auto o = PeerRig::defaultLine();
    o.filter = std::move(f);
    return o;
}

TransferRequest sendOne(Protocol p, const TempDir& dir, const std::string& name) {
    TransferRequest r;
    r.protocol = p;
    r.direction = Direction::Send;
    r.transferDir = dir.path();
    r.names = {name};
    return r;
}

TransferRequest receiveInto(Protocol p, const TempDir& dir, const std::string& name = "IN.BIN") {
    TransferRequest r;
    r.protocol = p;
    r.direction = Direction::Receive;
    r.transferDir = dir.path();
    r.downloadDir = dir.path();
    r.names = {name};
    return r;
}

} // namespace

TEST(LrzszFaults, CorruptedAndDroppedBytesAreSentAgainToRx) {
    const std::string data = randomData(20000, 7);
    TempDir src, dst;
    writeFile(src / "c.bin", data);
    PeerRig rig(lineWith([](int dir, std::uint64_t i, std::uint8_t& b) {
        if (dir == 0 && i == 2000) b ^= 0x55; // inside block 2
        return !(dir == 0 && i == 7000);      // one byte of block 7 lost
    }));
    ASSERT_TRUE(rig.startPeer(dst.path(), {"rx", "-q", "-c", "c.bin"}));
    ASSERT_TRUE(rig.session.start(sendOne(Protocol::XModem1k, src, "c.bin")));
    std::uint32_t errors = 0;
    rig.onStep = [&](PeerRig& r) { errors = std::max(errors, r.session.snapshot().errorCount); };
    EXPECT_EQ(rig.run(), 0);
    expectSentToRx(rig.session.resultCode());
    EXPECT_EQ(readFile(dst / "c.bin").substr(0, data.size()), data);
    EXPECT_GE(errors, 2u) << "rx refused both damaged blocks and we counted it";
}

TEST(LrzszFaults, CorruptedBlocksFromSxAreNakedAndRepeated) {
    const std::string data = randomData(30000, 8);
    TempDir src, dst;
    writeFile(src / "d.bin", data);
    PeerRig rig(lineWith([](int dir, std::uint64_t i, std::uint8_t& b) {
        if (dir == 1 && (i == 3000 || i == 9000)) b ^= 0x01;
        return !(dir == 1 && i == 15000);
    }));
    ASSERT_TRUE(rig.startPeer(src.path(), {"sb", "-q", "d.bin"}));
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(rig.session.start(receiveInto(Protocol::YModem, dst)));
    std::uint32_t errors = 0;
    rig.onStep = [&](PeerRig& r) { errors = std::max(errors, r.session.snapshot().errorCount); };
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.session.resultCode(), 0);
    EXPECT_EQ(readFile(dst / "d.bin"), data);
    EXPECT_GE(errors, 3u) << "two damaged blocks and a short one, each counted";
}

TEST(LrzszFaults, CanCanFromThePeerEndsWithRemoteAbort) {
    const std::string data = randomData(40000, 9);
    TempDir src, dst;
    writeFile(src / "e.bin", data);
    // The peer's fifth reply becomes CAN, and CAN follows it.
    PeerRig rig(lineWith([n = 0](int dir, std::uint64_t, std::uint8_t& b) mutable {
        if (dir == 1 && b == 0x06 && ++n >= 5 && n <= 6) b = 0x18;
        return true;
    }));
    ASSERT_TRUE(rig.startPeer(dst.path(), {"rb", "-q"}));
    ASSERT_TRUE(rig.session.start(sendOne(Protocol::YModem, src, "e.bin")));
    rig.run(std::chrono::seconds(60));
    EXPECT_EQ(rig.session.resultCode(), 2); // "Transfer Aborted by Remote "
    EXPECT_EQ(rig.session.activityState(), 10);
}

TEST(LrzszFaults, OurCancelStopsTheSender) {
    const std::string data = randomData(400000, 10);
    TempDir src, dst;
    writeFile(src / "f.bin", data);
    PeerRig rig;
    ASSERT_TRUE(rig.startPeer(src.path(), {"sb", "-q", "f.bin"}));
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(rig.session.start(receiveInto(Protocol::YModem, dst)));
    rig.onTick = [](PeerRig& r) {
        if (r.session.running() && r.session.snapshot().blockCount >= 20) r.session.cancel();
    };
    const int peerExit = rig.run(std::chrono::seconds(60));
    EXPECT_NE(peerExit, 0);                 // sb saw our CAN CAN
    EXPECT_EQ(rig.session.resultCode(), 6); // "Transfer Aborted by User"
    EXPECT_EQ(rig.session.activityState(), 10);
    // The partial file is kept.
    EXPECT_GT(std::filesystem::file_size(dst / "f.bin"), 0u);
}
