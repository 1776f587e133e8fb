// Our XModem/YModem engines against lrzsz (sx rx sb rb) on a pty pair: every protocol in
// both directions where lrzsz has the other side, byte-exact files of edge sizes, batches,
// received names, and the result code.
#include "peer_rig.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace telvora;
using namespace telvora::transfer;
using test::PeerRig;
using test::readFile;
using test::TempDir;
using test::writeFile;

namespace {

// Seeding mt19937 with the caller's seed makes each case produce the same bytes on every run, so a
// failure can be rerun; each char takes the low 8 bits of one 32-bit draw.
std::string randomData(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Bytes that protocols and terminals treat specially, over and over.
std::string escapeHeavy(std::size_t n) {
    const std::string special = "\x18\x11\x13\x10\x01\x02\x04\x06\x15\x7f\xff\x8d\x0d\x0a\x00"
                                "C G+++";
    // Whole copies of the pattern are appended until the length reaches at least n, and resize
    // then trims the last partial copy; n = 0 gives an empty string.
    std::string s;
    while (s.size() < n)
        s += special;
    s.resize(n);
    return s;
}

// name is the file name on both ends of the line and also the key that TELVORA_INTEROP_ONLY
// matches.
struct SizeCase {
    std::string name;
    std::string data;
};

// Every edge size, and with big = true also 1 MB of random and 70 KB of escape-heavy data.
std::vector<SizeCase> sizeCases(bool big) {
    std::vector<SizeCase> v;
    // Sizes sit on either side of 128 and 1024, the two XModem block sizes, plus 0 for an empty
    // file; each is seeded with its own size, so f0.bin uses seed 0 and f1024.bin seed 1024.
    for (std::size_t n : {0, 1, 127, 128, 129, 1023, 1024, 1025})
        v.push_back({"f" + std::to_string(n) + ".bin", randomData(n, static_cast<unsigned>(n))});
    if (big) {
        v.push_back({"random1m.bin", randomData(1 << 20, 42)});
        v.push_back({"escapes.bin", escapeHeavy(70000)});
    }
    // Only a case whose name matches exactly survives; a name that matches nothing empties the
    // list, and the loops then run no cases at all.
    if (const char* only = std::getenv("TELVORA_INTEROP_ONLY")) // to rerun one case
        std::erase_if(v, [&](const SizeCase& c) { return c.name != only; });
    return v;
}

// XModem pads the last block; what precedes the padding must be the file.
void expectPadded(const std::string& got, const std::string& data, char pad) {
    // ASSERT returns from this helper on a short file, so the later substr calls never run with
    // got shorter than data.
    ASSERT_GE(got.size(), data.size());
    EXPECT_EQ(got.substr(0, data.size()), data);
    // No block is bigger than 1024 bytes, so the padding is always shorter than that; e.g. a
    // 129-byte file sent in 128-byte blocks arrives as 256 bytes with 127 pad bytes.
    EXPECT_LT(got.size() - data.size(), 1024u);
    // Searching from the file's end, npos means every trailing byte is the pad byte, which also
    // holds when there is no padding.
    EXPECT_EQ(got.find_first_not_of(pad, data.size()), std::string::npos);
}

} // namespace

TEST(LrzszInterop, XModemSendToRx) {
    const struct {
        Protocol protocol;
        std::vector<std::string> rx;
        bool big;
    } configs[] = {
        {Protocol::XModem, {"rx", "-q"}, false},
        {Protocol::XModem, {"rx", "-q", "-c"}, false},
        {Protocol::XModem1k, {"rx", "-q", "-c"}, true},
        {Protocol::XModemCrc, {"rx", "-q"}, false},
    };
    for (const auto& cfg : configs) {
        for (const auto& f : sizeCases(cfg.big)) {
            // cfg.rx.back() is read before the file name is appended, so the trace shows the last
            // flag, telling the two plain XModem configs apart.
            SCOPED_TRACE(std::string(protocolName(cfg.protocol)) + " " + cfg.rx.back() + " " +
                         f.name);
            TempDir src, dst;
            writeFile(src / f.name, f.data);
            // A new rig and new directories for each file keep one failed case from leaving bytes
            // or a peer behind for the next.
            PeerRig rig;
            auto argv = cfg.rx;
            argv.push_back(f.name);
            // The peer runs in dst, so the file rx writes under the name given on its command line
            // lands where readFile looks.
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
        {Protocol::XModemCrc, {"sx", "-q"}, false},
        {Protocol::XModem1k, {"sx", "-q", "-k"}, true},
        {Protocol::XModem, {"sx", "-q", "-k"}, false},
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
            // XModem carries no file name, so the receiver is given one to write to.
            req.names = {"IN.BIN"};
            ASSERT_TRUE(rig.session.start(req));
            EXPECT_EQ(rig.run(), 0);
            EXPECT_EQ(rig.session.resultCode(), 0);
            expectPadded(readFile(dst / "IN.BIN"), f.data, '\x1a');
        }
    }
}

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
    // The batch includes the 1 MB and 70 KB files, hence a timeout well above the default.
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
        std::vector<std::string> argv = {"sb", "-q"};
        for (const auto& f : files)
            argv.push_back(f.name);
        argv.push_back("sub/deep.txt");
        ASSERT_TRUE(rig.startPeer(src.path(), argv));
        rig.settle();
        TransferRequest req;
        req.protocol = g ? Protocol::YModemG : Protocol::YModem;
        req.direction = Direction::Receive;
        // Only downloadDir is set and names stays empty: each name comes from the sender's YModem
        // header.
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
        // Only regular files are counted, so the plus one is deep.txt, and no subdirectory may
        // appear.
        EXPECT_EQ(count, files.size() + 1);
    }
}
