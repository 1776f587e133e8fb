// Our Kermit engines against C-Kermit (kermit) and G-Kermit (gkermit) on a pty pair, both
// directions: every edge size, 1 MB of random data and all 256 byte values in one batch,
// a 7-bit line with even parity, the date attribute each way, and a hostile name.
#include "transfer/kermit/kermit_receiver.h"
#include "transfer/kermit/kermit_sender.h"

#include "transfer/disk_file.h"
#include "transfer/file_list_source.h"
#include "transfer/receive_sink.h"

#include "doubles.h"
#include "peer_run.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace telvora::transfer;
using namespace telvora::transfer::kermit;
using namespace telvora::test;
namespace fs = std::filesystem;

namespace {

struct Named {
    std::string name;
    Bytes data;
};

Bytes allByteValues(std::size_t rounds) {
    Bytes d;
    for (std::size_t r = 0; r < rounds; ++r)
        for (int b = 0; b < 256; ++b)
            d.push_back(static_cast<std::uint8_t>(b));
    return d;
}

std::vector<Named> edgeBatch() {
    std::vector<Named> v;
    for (std::size_t n : {0, 1, 93, 94, 95})
        v.push_back(
            {"f" + std::to_string(n) + ".bin", randomData(n, static_cast<unsigned>(n + 3))});
    v.push_back({"random1m.bin", randomData(1 << 20, 77)});
    v.push_back({"allbytes.bin", allByteValues(64)});
    return v;
}

struct Peer {
    std::string name;
    std::vector<std::string> receive; // receives into its working directory
    std::vector<std::string> send;    // file names follow
};

// Both peers send names in upper case unless told to keep them ("-P"); they then send the
// path as given, which our sink cuts to the base name.
const Peer kCKermit{
    "kermit", {"kermit", "-Y", "-q", "-i", "-r"}, {"kermit", "-Y", "-q", "-i", "-P", "-s"}};
const Peer kGKermit{"gkermit", {"gkermit", "-q", "-i", "-r"}, {"gkermit", "-q", "-i", "-P", "-s"}};

struct Outcome {
    PeerResult run;
    Result result = Result::None;
    Progress progress;
    RecordingReporter reporter;
    std::string dir; // where the received files are
};

// Our sender to the peer's receive command.
Outcome sendTo(const std::vector<std::string>& argv, const std::vector<Named>& files,
               const Options& opts = {}, std::function<void(const std::string&)> prepare = {},
               std::function<void(PtyLink&)> setupLink = {}) {
    Outcome out;
    out.dir = freshDir("kermit_to_peer");
    const std::string from = freshDir("kermit_source");
    std::vector<std::string> names;
    for (const Named& f : files) {
        writeFile(from + "/" + f.name, f.data);
        names.push_back(f.name);
    }
    if (prepare) prepare(from);
    PeerRun run;
    run.argv = argv;
    run.dir = out.dir;
    FileListSource source(from, names);
    std::unique_ptr<Sender> sender;
    out.run = runAgainstPeer(
        run,
        [&](Link& link) -> Engine& {
            sender = std::make_unique<Sender>(link, source, out.reporter, opts);
            sender->start();
            return *sender;
        },
        std::move(setupLink));
    if (sender) {
        out.result = sender->result();
        out.progress = sender->progress();
    }
    return out;
}

// The peer's send command with the files, into our download directory.
Outcome receiveFrom(std::vector<std::string> argv, const std::vector<Named>& files,
                    const Options& opts = {}, std::function<void(const std::string&)> prepare = {},
                    std::vector<std::string> after = {}) {
    Outcome out;
    out.dir = freshDir("kermit_downloads");
    const std::string from = freshDir("kermit_peer_files");
    for (const Named& f : files) {
        writeFile(from + "/" + f.name, f.data);
        argv.push_back(from + "/" + f.name);
    }
    argv.insert(argv.end(), after.begin(), after.end());
    if (prepare) prepare(from);
    PeerRun run;
    run.argv = argv;
    DownloadSink sink(out.dir, false);
    std::unique_ptr<Receiver> receiver;
    out.run = runAgainstPeer(run, [&](Link& link) -> Engine& {
        receiver = std::make_unique<Receiver>(link, sink, out.reporter, opts);
        return *receiver;
    });
    if (receiver) {
        out.result = receiver->result();
        out.progress = receiver->progress();
    }
    return out;
}

void expectFiles(const Outcome& o, const std::vector<Named>& files, const std::string& peer) {
    ASSERT_TRUE(o.run.started) << peer << " must be installed";
    EXPECT_TRUE(o.run.engineFinished) << peer;
    EXPECT_EQ(o.run.peerExit, 0) << peer;
    EXPECT_EQ(o.result, Result::Complete) << peer;
    for (const Named& f : files) {
        EXPECT_TRUE(fs::exists(o.dir + "/" + f.name)) << peer << " " << f.name;
        EXPECT_EQ(readFile(o.dir + "/" + f.name), f.data) << peer << " " << f.name;
    }
}

} // namespace

TEST(KermitInterop, BatchOfEdgeSizesToEachPeer) {
    const auto files = edgeBatch();
    for (const Peer& peer : {kCKermit, kGKermit})
        expectFiles(sendTo(peer.receive, files), files, peer.name);
}

// Receivers that reject a bare control character inside a packet (boot loaders' Kermit)
// need every one prefixed. C-Kermit told to prefix everything itself receives the batch,
// and the line shows no control character between a packet's MARK and its end of line.
TEST(KermitInterop, EveryControlCharacterGoesPrefixed) {
    const std::vector<Named> files{{"allbytes.bin", allByteValues(16)},
                                   {"random.bin", randomData(20000, 8)}};
    Bytes line;
    const Outcome o =
        sendTo({"kermit", "-Y", "-q", "-C", "set prefixing all", "-i", "-r"}, files, {}, {},
               [&](PtyLink& link) {
                   link.damage = [&](std::uint64_t, std::uint8_t& b) { line.push_back(b); };
               });
    expectFiles(o, files, "kermit with prefixing all");
    std::size_t packets = 0, bare = 0;
    bool inPacket = false;
    for (std::uint8_t b : line) {
        const std::uint8_t b7 = b & 0x7f;
        if (b == kMark) {
            inPacket = true;
            ++packets;
        } else if (b == kCR) {
            inPacket = false;
        } else if (inPacket && (b7 < 32 || b7 == 127)) {
            ++bare;
        }
    }
    EXPECT_GT(packets, 200u);
    EXPECT_EQ(bare, 0u) << "control characters sent unprefixed";
}

TEST(KermitInterop, BatchOfEdgeSizesFromEachPeer) {
    const auto files = edgeBatch();
    for (const Peer& peer : {kCKermit, kGKermit})
        expectFiles(receiveFrom(peer.send, files), files, peer.name);
}

// "kermit -p e": C-Kermit puts even parity in bit 7 and asks for eighth-bit prefixing;
// our side is a 7-bit line. 8-bit data crosses intact both ways.
TEST(KermitInterop, SevenBitLineWithEvenParityCarriesEightBitData) {
    const std::vector<Named> files{{"allbytes.bin", allByteValues(40)},
                                   {"random.bin", randomData(30000, 5)}};
    const Options sevenBit{true};
    expectFiles(sendTo({"kermit", "-Y", "-q", "-i", "-p", "e", "-r"}, files, sevenBit), files,
                "kermit -p e -r");
    expectFiles(receiveFrom({"kermit", "-Y", "-q", "-i", "-P", "-p", "e", "-s"}, files, sevenBit),
                files, "kermit -p e -s");
}

TEST(KermitInterop, DateAttributeIsStampedBothWays) {
    const std::vector<Named> files{{"dated.txt", bytesOf("a file with a date\n")}};
    const std::int64_t when = 981173106; // 3 February 2001 04:05:06 UTC
    auto stamp = [&](const std::string& dir) { setFileMtime(dir + "/dated.txt", when); };
    const Outcome ours = sendTo(kCKermit.receive, files, {}, stamp);
    expectFiles(ours, files, "kermit -r");
    EXPECT_EQ(fileMtime(ours.dir + "/dated.txt"), when) << "stamped by C-Kermit from our 'A'";
    const Outcome theirs = receiveFrom(kCKermit.send, files, {}, stamp);
    expectFiles(theirs, files, "kermit -s");
    EXPECT_EQ(fileMtime(theirs.dir + "/dated.txt"), when) << "stamped by us from C-Kermit's 'A'";
    EXPECT_EQ(theirs.progress.fileLength, files[0].data.size());
}

TEST(KermitInterop, HostileNameStaysInsideTheDownloadDirectory) {
    // Paths kept as given ("-P") and a name made to climb out ("-a").
    const std::vector<Named> files{{"plain.txt", bytesOf("payload")}};
    for (const auto& argv : {std::vector<std::string>{"kermit", "-Y", "-q", "-i", "-P", "-s"},
                             std::vector<std::string>{"gkermit", "-q", "-i", "-P", "-s"}}) {
        const Outcome o = receiveFrom(argv, files, {}, {}, {"-a", "../../../escaped.txt"});
        ASSERT_TRUE(o.run.started);
        EXPECT_EQ(o.result, Result::Complete) << argv[0];
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(o.dir))
            found.push_back(e.path());
        ASSERT_EQ(found.size(), 1u) << argv[0];
        EXPECT_EQ(found[0].parent_path(), fs::path(o.dir));
        EXPECT_EQ(readFile(found[0].string()), files[0].data);
        EXPECT_FALSE(fs::exists(fs::path(o.dir) / "../../../escaped.txt")) << argv[0];
    }
}
