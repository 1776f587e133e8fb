// Our XModem, XModem-1k and XModem-crc against lrzsz sx and rx on a pty line, both
// directions, byte-exact files of the edge sizes (XModem pads the last block).
#include "interop_files.h"

using namespace telvora;
using namespace telvora::test;
using namespace telvora::transfer;

TEST(LrzszInterop, XModemSendToRx) {
    const struct {
        Protocol protocol;
        std::vector<std::string> rx;
        bool big;
    } configs[] = {
        {Protocol::XModem, {"rx", "-q"}, false},
        {Protocol::XModem1k, {"rx", "-q", "-c"}, true},
    };
    for (const auto& cfg : configs) {
        for (const auto& f : sizeCases(cfg.big)) {
            SCOPED_TRACE(std::string(protocolName(cfg.protocol)) + " " + cfg.rx.back() + " " +
                         f.name);
            TempDir src, dst;
            writeFile(src / f.name, f.data);
            PeerRig rig;
            auto argv = cfg.rx;
            argv.push_back(f.name);
            ASSERT_TRUE(rig.startPeer(dst.path(), argv));
            TransferRequest req;
            req.protocol = cfg.protocol;
            req.direction = Direction::Send;
            req.transferDir = src.path();
            req.names = {f.name};
            ASSERT_TRUE(rig.session.start(req));
            EXPECT_EQ(rig.run(), 0);
            EXPECT_EQ(rig.session.resultCode(), 0);
            expectPadded(readFile(dst / f.name), f.data, '\0');
        }
    }
}

TEST(LrzszInterop, XModemReceiveFromSx) {
    const struct {
        Protocol protocol;
        std::vector<std::string> sx;
        bool big;
    } configs[] = {
        {Protocol::XModem, {"sx", "-q"}, false},
        {Protocol::XModemCrc, {"sx", "-q", "-k"}, true},
    };
    for (const auto& cfg : configs) {
        for (const auto& f : sizeCases(cfg.big)) {
            SCOPED_TRACE(std::string(protocolName(cfg.protocol)) + " " + cfg.sx.back() + " " +
                         f.name);
            TempDir src, dst;
            writeFile(src / f.name, f.data);
            PeerRig rig;
            auto argv = cfg.sx;
            argv.push_back(f.name);
            ASSERT_TRUE(rig.startPeer(src.path(), argv));
            rig.settle();
            TransferRequest req;
            req.protocol = cfg.protocol;
            req.direction = Direction::Receive;
            req.transferDir = dst.path();
            req.names = {"IN.BIN"};
            ASSERT_TRUE(rig.session.start(req));
            EXPECT_EQ(rig.run(), 0);
            EXPECT_EQ(rig.session.resultCode(), 0);
            expectPadded(readFile(dst / "IN.BIN"), f.data, '\x1a');
        }
    }
}
