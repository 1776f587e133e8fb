// Kermit through the transfer session (engine factory, port settings, result code) against
// C-Kermit on a pty: a line that corrupts and drops bytes both ways, and a cancel from
// either side.
#include "interop_files.h"
#include "transfer/kermit/packet.h"

#include <csignal>

using namespace telvora;
using namespace telvora::transfer;
using namespace telvora::test;

namespace {

// A line without latency (stop and wait pays it on every packet) and with a filter:
// direction 0 carries our bytes, 1 the peer's.
LineRelay::Options lineWith(LineRelay::Filter f) {
    LineRelay::Options o;
    o.filter = std::move(f);
    return o;
}

TransferRequest sendOne(const TempDir& dir, const std::string& name) {
    TransferRequest r;
    r.protocol = Protocol::Kermit;
    r.direction = Direction::Send;
    r.transferDir = dir.path();
    r.names = {name};
    return r;
}

TransferRequest receiveInto(const TempDir& dir) {
    TransferRequest r;
    r.protocol = Protocol::Kermit;
    r.direction = Direction::Receive;
    r.downloadDir = dir.path();
    return r;
}

const std::vector<std::string> kReceive{"kermit", "-Y", "-q", "-i", "-r"};
std::vector<std::string> sendArgs(const std::string& name) {
    return {"kermit", "-Y", "-q", "-i", "-P", "-s", name};
}

// Damage both ways: a corrupted and a lost byte from us, the same from the peer.
bool damage(int, std::uint64_t i, std::uint8_t& b) {
    if (i == 3000 || i == 20000) b ^= 0x04;
    return i != 9000 && i != 30000;
}

} // namespace

TEST(KermitFaults, DamagedLineIsRepairedByRetriesWhenWeSend) {
    const std::string data = randomData(60000, 21);
    TempDir src, dst;
    writeFile(src / "n.bin", data);
    PeerRig rig(lineWith(damage));
    int errors = 0;
    rig.onStep = [&](PeerRig& r) {
        errors = std::max<int>(errors, r.session.snapshot().errorCount);
    };
    ASSERT_TRUE(rig.startPeer(dst.path(), kReceive));
    ASSERT_TRUE(rig.session.start(sendOne(src, "n.bin")));
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.session.resultCode(), 0);
    EXPECT_EQ(readFile(dst / "n.bin"), data);
    EXPECT_GE(errors, 1) << "the retries were counted";
}

TEST(KermitFaults, DamagedLineIsRepairedByRetriesWhenWeReceive) {
    const std::string data = randomData(60000, 22);
    TempDir src, dst;
    writeFile(src / "m.bin", data);
    PeerRig rig(lineWith(damage));
    int errors = 0;
    rig.onStep = [&](PeerRig& r) {
        errors = std::max<int>(errors, r.session.snapshot().errorCount);
    };
    ASSERT_TRUE(rig.startPeer(src.path(), sendArgs("m.bin")));
    ASSERT_TRUE(rig.session.start(receiveInto(dst)));
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.session.resultCode(), 0);
    EXPECT_EQ(readFile(dst / "m.bin"), data);
    EXPECT_GE(errors, 1) << "the NAKs were counted";
}

TEST(KermitFaults, OurCancelEndsBothSides) {
    const std::string data = randomData(2000000, 23);
    for (Direction d : {Direction::Send, Direction::Receive}) {
        TempDir src, dst;
        writeFile(src / "c.bin", data);
        PeerRig rig(lineWith({}));
        rig.onTick = [](PeerRig& r) {
            if (r.session.running() && r.session.snapshot().blockCount >= 50) r.session.cancel();
        };
        if (d == Direction::Send) {
            ASSERT_TRUE(rig.startPeer(dst.path(), kReceive));
            ASSERT_TRUE(rig.session.start(sendOne(src, "c.bin")));
        } else {
            ASSERT_TRUE(rig.startPeer(src.path(), sendArgs("c.bin")));
            ASSERT_TRUE(rig.session.start(receiveInto(dst)));
        }
        const int peerExit = rig.run(std::chrono::seconds(60));
        EXPECT_NE(peerExit, 0) << "the peer got our 'E'";
        EXPECT_EQ(rig.session.resultCode(), 6); // "Transfer Aborted by User"
        EXPECT_EQ(rig.session.activityState(), 10);
        const auto partial = d == Direction::Send ? src / "c.bin" : dst / "c.bin";
        EXPECT_TRUE(std::filesystem::exists(partial));
    }
}

// Neither peer program cancels on a signal while it serves a remote line, so the peer's
// cancel is played: the peer is stopped and its side of the line sends an error packet.
TEST(KermitFaults, PeerErrorPacketEndsWithRemoteAborted) {
    const std::string data = randomData(400000, 24);
    for (Direction d : {Direction::Send, Direction::Receive}) {
        TempDir src, dst;
        writeFile(src / "p.bin", data);
        // Paced, so that the transfer is still running when the error comes (long packets
        // and a window move 400 KB within a few ticks otherwise).
        LineRelay::Options line = lineWith({});
        line.bytesPerSecond = 200000;
        PeerRig rig(line);
        bool sent = false;
        rig.onTick = [&](PeerRig& r) {
            if (sent || !r.session.running() || r.session.snapshot().blockCount < 10) return;
            ::kill(r.peer.pid(), SIGSTOP);
            const std::string_view text = "Cancelled";
            std::vector<std::uint8_t> e;
            kermit::appendPacket(
                e, 'E', 5, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, {});
            sent = ::write(r.far.slaveFd(), e.data(), e.size()) == static_cast<ssize_t>(e.size());
            ::kill(r.peer.pid(), SIGKILL);
        };
        if (d == Direction::Send) {
            ASSERT_TRUE(rig.startPeer(dst.path(), kReceive));
            ASSERT_TRUE(rig.session.start(sendOne(src, "p.bin")));
        } else {
            ASSERT_TRUE(rig.startPeer(src.path(), sendArgs("p.bin")));
            ASSERT_TRUE(rig.session.start(receiveInto(dst)));
        }
        rig.run(std::chrono::seconds(60));
        ASSERT_TRUE(sent);
        EXPECT_EQ(rig.session.resultCode(), 2) << "direction " << int(d);
        EXPECT_EQ(rig.session.activityState(), 10);
        EXPECT_EQ(rig.host.statuses.back(), "Transfer Aborted by Remote Cancelled");
    }
}
