// Our YModem and YModem-g against lrzsz sb and rb on a pty line: batches of files of the
// edge sizes, 1 MB random and escape-heavy, received names reduced to base names.
#include "interop_files.h"

using namespace telvora;
using namespace telvora::test;
using namespace telvora::transfer;

namespace {

std::vector<SizeCase> batchFiles() {
    auto v = sizeCases(true);
    return v;
}

TransferRequest batchSend(Protocol p, const TempDir& src, const std::vector<SizeCase>& files) {
    TransferRequest req;
    req.protocol = p;
    req.direction = Direction::Send;
    req.transferDir = src.path();
    for (const auto& f : files)
        req.names.push_back(f.name);
    return req;
}

} // namespace

TEST(LrzszInterop, YModemBatchSendToRb) {
    const auto files = batchFiles();
    TempDir src, dst;
    for (const auto& f : files)
        writeFile(src / f.name, f.data);
    PeerRig rig;
    ASSERT_TRUE(rig.startPeer(dst.path(), {"rb", "-q"}));
    ASSERT_TRUE(rig.session.start(batchSend(Protocol::YModem, src, files)));
    EXPECT_EQ(rig.run(std::chrono::seconds(400)), 0);
    EXPECT_EQ(rig.session.resultCode(), 0);
    for (const auto& f : files)
        EXPECT_EQ(readFile(dst / f.name), f.data) << f.name;
}

TEST(LrzszInterop, YModemBatchReceiveFromSb) {
    for (const char* mode : {"YModem-g", "YModem"}) {
        SCOPED_TRACE(mode);
        const bool g = std::string(mode) == "YModem-g";
        const auto files = batchFiles();
        TempDir src, dst;
        for (const auto& f : files)
            writeFile(src / f.name, f.data);
        // A name with a directory part arrives as its last component only.
        std::filesystem::create_directory(src / "sub");
        writeFile(src / "sub" / "deep.txt", "deep");
        PeerRig rig;
        // YModem waits for an answer to every block: 1K blocks (-k) keep the round trips
        // (and so the time on a loaded machine) 8 times fewer than sb's 128-byte default,
        // which the streaming YModem-g run still uses.
        std::vector<std::string> argv = {"sb", "-q"};
        if (!g) argv.push_back("-k");
        for (const auto& f : files)
            argv.push_back(f.name);
        argv.push_back("sub/deep.txt");
        ASSERT_TRUE(rig.startPeer(src.path(), argv));
        ASSERT_TRUE(rig.settle());
        TransferRequest req;
        req.protocol = g ? Protocol::YModemG : Protocol::YModem;
        req.direction = Direction::Receive;
        req.downloadDir = dst.path();
        ASSERT_TRUE(rig.session.start(req));
        EXPECT_EQ(rig.run(std::chrono::seconds(400)), 0);
        EXPECT_EQ(rig.session.resultCode(), 0);
        for (const auto& f : files)
            EXPECT_TRUE(readFile(dst / f.name) == f.data) << f.name; // no dump of 1 MB
        EXPECT_EQ(readFile(dst / "deep.txt"), "deep");
        EXPECT_FALSE(std::filesystem::exists(dst / "sub"));
        std::size_t count = 0;
        for (const auto& e : std::filesystem::directory_iterator(dst.path()))
            count += e.is_regular_file();
        EXPECT_EQ(count, files.size() + 1);
    }
}
