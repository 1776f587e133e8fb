// Our Kermit engines against C-Kermit (kermit) and G-Kermit (gkermit) on a pty pair, both
// directions: every edge size, 1 MB of random data and all 256 byte values in one batch,
// a 7-bit line with even parity, the date attribute each way, and a hostile name; long
// packets with a window of 31 both ways, and one damaged packet in the middle of a
// window sent again alone.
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
namespace base = telvora::base;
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
               std::function<void(PtyLink&)> setupLink = {},
               std::function<void(std::uint64_t, std::uint8_t&)> damageIn = {}) {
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
    run.damageIn = std::move(damageIn);
    FileListSource source(from, names);
    std::unique_ptr<Sender> sender;
    out.run = runAgainstPeer(
        run,
        [&](base::Link& link) -> Engine& {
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
                    std::vector<std::string> after = {},
                    std::function<void(std::uint64_t, std::uint8_t&)> damageIn = {},
                    std::function<void(PtyLink&)> setupLink = {}) {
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
    run.damageIn = std::move(damageIn);
    DownloadSink sink(out.dir, false);
    std::unique_ptr<Receiver> receiver;
    out.run = runAgainstPeer(
        run,
        [&](base::Link& link) -> Engine& {
            receiver = std::make_unique<Receiver>(link, sink, out.reporter, opts);
            return *receiver;
        },
        std::move(setupLink));
    if (receiver) {
        out.result = receiver->result();
        out.progress = receiver->progress();
    }
    return out;
}

// C-Kermit offering long packets of 9,024, a window of 31 and the CRC; no streaming (a
// pty looks reliable to it), no XON/XOFF on the line.
const std::string kWindowSettings =
    "set window 31, set send packet-length 9024, set receive packet-length 9024, "
    "set block-check 3, set streaming off, set flow none";

// The packets seen on the line each way, in the order they passed: from the bytes after
// each MARK, the form (extended when LEN is blank), SEQ and TYPE.
struct WireLog {
    struct Event {
        int dir; // 0: ours to the peer, 1: the peer's to us
        std::uint8_t type;
        int seq;
        bool longForm;
    };
    std::vector<Event> events;

    // Bytes come with their offset in the stream; a byte offered again (a write the line
    // took only in part is offered whole the next time) is counted once.
    void byte(int dir, std::uint64_t offset, std::uint8_t b) {
        Head& h = head_[dir];
        if (offset < h.next) return;
        h.next = offset + 1;
        if (b == kMark) {
            h.at = 0;
        } else if (h.at >= 0) {
            h.bytes[h.at++] = b;
            if (h.at == 3) {
                events.push_back({dir, h.bytes[2], unchar(h.bytes[1]), h.bytes[0] == ' '});
                h.at = -1;
            }
        }
    }
    std::size_t count(int dir, std::uint8_t type, bool longOnly = false) const {
        std::size_t n = 0;
        for (const Event& e : events)
            n += e.dir == dir && e.type == type && (!longOnly || e.longForm);
        return n;
    }
    // The most data packets of one direction sent and not yet acknowledged by the other.
    int mostInFlight(int dataDir) const {
        int open = 0, most = 0;
        for (const Event& e : events) {
            if (e.dir == dataDir && e.type == 'D') most = std::max(most, ++open);
            if (e.dir != dataDir && e.type == 'Y' && open > 0) --open;
        }
        return most;
    }
    // Numbers of the data packets of a direction that went again: each new packet takes
    // the number after the last new one.
    std::vector<int> resentData(int dir) const {
        std::vector<int> again;
        int next = -1;
        for (const Event& e : events) {
            if (e.dir != dir) continue;
            if (next < 0 || e.seq == next)
                next = (e.seq + 1) & 63;
            else if (e.type == 'D')
                again.push_back(e.seq);
        }
        return again;
    }

private:
    struct Head {
        std::uint64_t next = 0;
        int at = -1;
        std::uint8_t bytes[3] = {};
    };
    Head head_[2];
};

// Changes one byte deep inside the packet-th packet of a stream (the first time it
// passes: a resent packet goes through whole).
struct OneDamage {
    int packet;
    int packets = 0, inPacket = -1;
    std::uint64_t next = 0, target = ~0ull;
    bool done = false;
    int seq = -1;
    void byte(std::uint64_t offset, std::uint8_t& b) {
        if (offset == target) {
            b = b == 'a' ? 'b' : 'a';
            done = true;
        }
        if (offset < next) return;
        next = offset + 1;
        if (b == kMark) {
            ++packets;
            inPacket = 0;
            return;
        }
        if (inPacket < 0 || packets != packet) return;
        ++inPacket;
        if (inPacket == 2) seq = unchar(b);
        if (inPacket == 200) {
            target = offset;
            b = b == 'a' ? 'b' : 'a';
            done = true;
        }
    }
};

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
    std::size_t inside = 0, bare = 0;
    bool inPacket = false;
    for (std::uint8_t b : line) {
        const std::uint8_t b7 = b & 0x7f;
        if (b == kMark) {
            inPacket = true;
        } else if (b == kCR) {
            inPacket = false;
        } else if (inPacket && (b7 < 32 || b7 == 127)) {
            ++bare;
        }
        inside += inPacket;
    }
    // The whole batch passed the check (long packets make them few).
    EXPECT_GT(inside, 24000u);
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

// Long packets and a window of 31 with C-Kermit, both ways: a file larger than the window
// times the packet length, all byte values and edge sizes arrive intact; the line shows
// extended packets and more than one data packet on its way at a time. C-Kermit receives
// with every control character prefixed, as it then demands.
TEST(KermitInterop, LongPacketsAndWindowOf31WithCKermitBothWays) {
    std::vector<Named> files{{"allbytes.bin", allByteValues(64)},
                             {"random.bin", randomData(700000, 31)},
                             {"f95.bin", randomData(95, 4)},
                             {"empty.bin", {}}};
    WireLog out;
    const Outcome sent = sendTo(
        {"kermit", "-Y", "-q", "-C", kWindowSettings + ", set prefixing all", "-i", "-r"}, files,
        {}, {},
        [&](PtyLink& link) {
            link.damage = [&](std::uint64_t at, std::uint8_t& b) { out.byte(0, at, b); };
        },
        [&](std::uint64_t at, std::uint8_t& b) { out.byte(1, at, b); });
    expectFiles(sent, files, "kermit -r with windows");
    EXPECT_GT(out.count(0, 'D', true), 70u) << "long packets from us";
    EXPECT_GT(out.mostInFlight(0), 1) << "a window of packets from us";
    EXPECT_TRUE(out.resentData(0).empty());

    WireLog in;
    const Outcome got = receiveFrom(
        {"kermit", "-Y", "-q", "-C", kWindowSettings, "-i", "-P", "-s"}, files, {}, {}, {},
        [&](std::uint64_t at, std::uint8_t& b) { in.byte(1, at, b); },
        [&](PtyLink& link) {
            link.damage = [&](std::uint64_t at, std::uint8_t& b) { in.byte(0, at, b); };
        });
    expectFiles(got, files, "kermit -s with windows");
    EXPECT_GT(in.count(1, 'D', true), 70u) << "long packets from C-Kermit";
    EXPECT_GT(in.mostInFlight(1), 1) << "a window of packets from C-Kermit";
}

// One packet in the middle of a window is damaged on its way: the receiver NAKs it and
// only that packet goes again, each way (our sender answering C-Kermit's NAK, and our
// receiver's NAK answered by C-Kermit).
TEST(KermitInterop, DamagedPacketInAWindowIsTheOnlyOneSentAgain) {
    const std::vector<Named> files{{"random.bin", randomData(600000, 12)}};
    WireLog out;
    OneDamage hit{20};
    const Outcome sent = sendTo(
        {"kermit", "-Y", "-q", "-C", kWindowSettings, "-i", "-r"}, files, {}, {},
        [&](PtyLink& link) {
            link.damage = [&](std::uint64_t at, std::uint8_t& b) {
                hit.byte(at, b);
                out.byte(0, at, b);
            };
        },
        [&](std::uint64_t at, std::uint8_t& b) { out.byte(1, at, b); });
    expectFiles(sent, files, "kermit -r");
    ASSERT_TRUE(hit.done) << "the damage happened";
    EXPECT_EQ(out.resentData(0), std::vector<int>{hit.seq});
    EXPECT_GE(out.count(1, 'N'), 1u) << "C-Kermit asked for it";
    EXPECT_GT(out.mostInFlight(0), 1);

    WireLog in;
    OneDamage hitIn{20};
    const Outcome got = receiveFrom(
        {"kermit", "-Y", "-q", "-C", kWindowSettings, "-i", "-P", "-s"}, files, {}, {}, {},
        [&](std::uint64_t at, std::uint8_t& b) {
            hitIn.byte(at, b);
            in.byte(1, at, b);
        },
        [&](PtyLink& link) {
            link.damage = [&](std::uint64_t at, std::uint8_t& b) { in.byte(0, at, b); };
        });
    expectFiles(got, files, "kermit -s");
    ASSERT_TRUE(hitIn.done) << "the damage happened";
    EXPECT_EQ(in.count(0, 'N'), 1u) << "we asked for it once";
    EXPECT_EQ(in.resentData(1), std::vector<int>{hitIn.seq});
    EXPECT_EQ(got.progress.errorCount, 1u);
}

// Every combination C-Kermit may offer (window 1 or 31, packets of 94 or 9,024, block
// check 1 or 3) is agreed and carries the batch both ways.
TEST(KermitInterop, EveryCombinationOfCKermitOffersWorksBothWays) {
    const std::vector<Named> files{{"allbytes.bin", allByteValues(8)},
                                   {"random.bin", randomData(120000, 9)}};
    for (const char* window : {"1", "31"})
        for (const char* length : {"94", "9024"})
            for (const char* check : {"1", "3"}) {
                const std::string set =
                    std::string("set window ") + window + ", set send packet-length " + length +
                    ", set receive packet-length " + length + ", set block-check " + check +
                    ", set streaming off, set flow none, set delay 0";
                expectFiles(sendTo({"kermit", "-Y", "-q", "-C", set, "-i", "-r"}, files), files,
                            "kermit -r, " + set);
                expectFiles(receiveFrom({"kermit", "-Y", "-q", "-C", set, "-i", "-P", "-s"}, files),
                            files, "kermit -s, " + set);
            }
}
