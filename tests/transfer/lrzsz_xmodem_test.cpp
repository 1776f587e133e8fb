// Our XModem, XModem-1k and XModem-crc against lrzsz sx and rx on a pty line, both
// directions, byte-exact files of the edge sizes (XModem pads the last block with ^Z, ours
// as lrzsz's).
#include "interop_files.h"

using namespace telvora;
using namespace telvora::test;
using namespace telvora::transfer;

namespace {

struct XCase {
    Protocol protocol;
    Direction direction;
    std::vector<std::string> peer; // the lrzsz command, the file name follows
    bool big;                      // also the 1 MB and escape-heavy files
};

void runCase(const XCase& c, const SizeCase& f) {
    const bool send = c.direction == Direction::Send;
    TempDir src, dst;
    writeFile(src / f.name, f.data);
    PeerRig rig;
    auto argv = c.peer;
    argv.push_back(f.name);
    ASSERT_TRUE(rig.startPeer(send ? dst.path() : src.path(), argv));
    TransferRequest req;
    req.protocol = c.protocol;
    req.direction = c.direction;
    req.transferDir = send ? src.path() : dst.path();
    req.names = {send ? f.name : "IN.BIN"};
    if (!send) {
        ASSERT_TRUE(rig.settle());
    }
    ASSERT_TRUE(rig.session.start(req));
    EXPECT_EQ(rig.run(), 0);
    if (send) {
        expectSentToRx(rig.session.resultCode());
    } else {
        EXPECT_EQ(rig.session.resultCode(), 0);
    }
    expectPadded(readFile(dst / req.names[0]), f.data, '\x1a');
}

} // namespace

TEST(LrzszInterop, XModemFamilyBothWays) {
    const XCase cases[] = {
        {Protocol::XModem, Direction::Send, {"rx", "-q"}, false},
        {Protocol::XModem1k, Direction::Send, {"rx", "-q", "-c"}, true},
        {Protocol::XModem, Direction::Receive, {"sx", "-q"}, false},
        {Protocol::XModemCrc, Direction::Receive, {"sx", "-q", "-k"}, true},
    };
    for (const auto& c : cases) {
        for (const auto& f : sizeCases(c.big)) {
            SCOPED_TRACE(std::string(protocolName(c.protocol)) + " with " + c.peer[0] + " " +
                         c.peer.back() + " " + f.name);
            runCase(c, f);
        }
    }
}
