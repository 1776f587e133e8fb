// Our ZModem engines against lrzsz sz and rz on a pty pair, both directions: batches of
// several sizes, escaping of every control character, 8 KB subpackets, resume on either
// side, a corrupting relay recovered through ZRPOS, and cancels from either side.
#include "transfer/zmodem/zmodem_receiver.h"
#include "transfer/zmodem/zmodem_sender.h"

#include "doubles.h"
#include "peer_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace telvora::transfer;
using namespace telvora::transfer::zmodem;
using namespace telvora::test;
namespace fs = std::filesystem;

namespace {

Bytes randomData(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes d(n);
    for (auto& b : d)
        b = static_cast<std::uint8_t>(rng());
    return d;
}

// Every byte ZModem escapes, and "@" CR pairs, over and over.
Bytes escapeHeavy(std::size_t n) {
    const Bytes pattern{0x18, 0x10, 0x11, 0x13, 0x90, 0x91, 0x93, '@', 0x0d, 0xc0, 0x8d,
                        0x00, 0x01, 0x1f, 0x7f, 0xff, 0x98, '*',  '*', 0x18, 'B',  '0'};
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = pattern[i % pattern.size()];
    return d;
}

std::int64_t mtimeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

struct Named {
    std::string name;
    Bytes data;
};

std::vector<Named> sizedFiles(const std::vector<std::size_t>& sizes) {
    std::vector<Named> out;
    for (std::size_t n : sizes)
        out.push_back(
            {"file" + std::to_string(n) + ".bin", randomData(n, static_cast<unsigned>(n + 1))});
    return out;
}

// --- sz to our receiver ----------------------------------------------------------------

struct Received {
    PeerResult run;
    Result result = Result::None;
    Progress progress;
    RecordingReporter reporter;
};

Received receiveFromSz(const std::vector<Named>& files, std::vector<std::string> flags,
                       MemorySink& sink, PeerRun run = {}) {
    const std::string dir = freshDir("from_sz");
    run.argv = {"sz", "-q"};
    run.argv.insert(run.argv.end(), flags.begin(), flags.end());
    for (const Named& f : files) {
        writeFile(dir + "/" + f.name, f.data);
        run.argv.push_back(dir + "/" + f.name);
    }
    Received out;
    std::unique_ptr<Receiver> receiver;
    out.run = runAgainstPeer(run, [&](Link& link) -> Engine& {
        receiver = std::make_unique<Receiver>(link, sink, out.reporter);
        return *receiver;
    });
    if (receiver) {
        out.result = receiver->result();
        out.progress = receiver->progress();
    }
    return out;
}

// --- our sender to rz ------------------------------------------------------------------

struct Sent {
    PeerResult run;
    Result result = Result::None;
    Progress progress;
    std::string dir;
};

Sent sendToRz(const std::vector<Named>& files, std::vector<std::string> flags, PeerRun run = {},
              std::function<void(const std::string& dir)> prepare = {},
              std::function<void(PtyLink&)> setupLink = {}, Sender** handle = nullptr) {
    Sent out;
    out.dir = freshDir("to_rz");
    if (prepare) prepare(out.dir);
    run.dir = out.dir;
    run.argv = {"rz", "-q"};
    run.argv.insert(run.argv.end(), flags.begin(), flags.end());
    std::vector<MemoryFile> mf;
    for (const Named& f : files)
        mf.push_back({f.name, f.data, 1700000000});
    MemorySource source(mf);
    RecordingReporter reporter;
    std::unique_ptr<Sender> sender;
    out.run = runAgainstPeer(
        run,
        [&](Link& link) -> Engine& {
            sender = std::make_unique<Sender>(link, source, reporter);
            if (handle) *handle = sender.get();
            return *sender;
        },
        setupLink);
    if (sender) {
        out.result = sender->result();
        out.progress = sender->progress();
    }
    return out;
}

// lrzsz leaves on SIGINT without a cancel sequence, so a peer that cancels is played
// by stopping it and writing the ZModem cancel (eight CAN, ten BS) on its side.
bool cancelAsPeer(telvora::platform::ChildProcess& peer, int line) {
    ::kill(peer.pid(), SIGSTOP);
    const std::uint8_t seq[] = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 8,
                                8,    8,    8,    8,    8,    8,    8,    8,    8};
    const bool ok = ::write(line, seq, sizeof seq) == static_cast<ssize_t>(sizeof seq);
    ::kill(peer.pid(), SIGKILL);
    return ok;
}

const std::vector<std::size_t> kSizes{0, 1, 1023, 1024, 1025, 1 << 20};

} // namespace

TEST(ZmodemFromSz, BatchOfSizes) {
    const auto files = sizedFiles(kSizes);
    MemorySink sink;
    const auto r = receiveFromSz(files, {}, sink);
    ASSERT_TRUE(r.run.started) << "sz must be installed";
    EXPECT_TRUE(r.run.engineFinished);
    EXPECT_EQ(r.run.peerExit, 0);
    EXPECT_EQ(r.result, Result::Complete);
    for (const Named& f : files) {
        ASSERT_TRUE(sink.files.count(f.name)) << f.name;
        EXPECT_EQ(sink.files[f.name].data, f.data) << f.name;
    }
}

TEST(ZmodemFromSz, EscapeEverythingAndEightKilobyteSubpackets) {
    for (const auto& flags : {std::vector<std::string>{"-e"}, {"-8"}, {"-e", "-8"}}) {
        const std::vector<Named> files{{"escapes.bin", escapeHeavy(200000)},
                                       {"random.bin", randomData(1 << 20, 9)}};
        MemorySink sink;
        const auto r = receiveFromSz(files, flags, sink);
        ASSERT_TRUE(r.run.started);
        EXPECT_EQ(r.result, Result::Complete) << flags[0];
        for (const Named& f : files)
            EXPECT_EQ(sink.files[f.name].data, f.data) << f.name << " " << flags[0];
    }
}

TEST(ZmodemFromSz, PartialFileHereIsCompletedFromWhereItStops) {
    const std::vector<Named> files{{"resume.bin", randomData(300000, 4)}};
    MemorySink sink;
    // The partial copy carries the sender's time, as a broken-off receive leaves it.
    const std::string probe = freshDir("probe") + "/t";
    writeFile(probe, {});
    const std::int64_t now = mtimeOf(probe);
    sink.files["resume.bin"] = {"resume.bin",
                                Bytes(files[0].data.begin(), files[0].data.begin() + 123457), now};
    const auto r = receiveFromSz(files, {}, sink);
    ASSERT_TRUE(r.run.started);
    EXPECT_EQ(r.result, Result::Complete);
    EXPECT_EQ(sink.files["resume.bin"].data, files[0].data);
    EXPECT_EQ(r.progress.resumeOffset, 123457u);
    EXPECT_TRUE(r.reporter.sawStatus(XferStatus::Resuming));
}

TEST(ZmodemFromSz, CorruptingRelayIsRecoveredThroughZrpos) {
    const std::vector<Named> files{{"noisy.bin", randomData(1 << 20, 5)}};
    MemorySink sink;
    PeerRun run;
    run.damageIn = [](std::uint64_t off, std::uint8_t& b) {
        if (off == 5000 || off == 200000 || off == 200001 || off == 700000) b ^= 0x21;
    };
    const auto r = receiveFromSz(files, {}, sink, run);
    ASSERT_TRUE(r.run.started);
    EXPECT_EQ(r.result, Result::Complete);
    EXPECT_EQ(sink.files["noisy.bin"].data, files[0].data);
    EXPECT_GE(r.progress.errorCount, 3u);
}

TEST(ZmodemFromSz, PeerCancelEndsWithRemoteAborted) {
    MemorySink sink;
    PeerRun run;
    bool sent = false;
    run.watch = [&](std::uint64_t in, telvora::platform::ChildProcess& peer, int line) {
        if (!sent && in > 300000) sent = cancelAsPeer(peer, line);
    };
    const auto r = receiveFromSz({{"big.bin", randomData(8 << 20, 6)}}, {}, sink, run);
    ASSERT_TRUE(r.run.started);
    EXPECT_TRUE(r.run.engineFinished);
    EXPECT_EQ(r.result, Result::RemoteAborted);
    EXPECT_EQ(resultCode(r.result), 2);
}

TEST(ZmodemToRz, BatchOfSizes) {
    const auto files = sizedFiles(kSizes);
    const auto s = sendToRz(files, {});
    ASSERT_TRUE(s.run.started) << "rz must be installed";
    EXPECT_TRUE(s.run.engineFinished);
    EXPECT_EQ(s.run.peerExit, 0);
    EXPECT_EQ(s.result, Result::Complete);
    for (const Named& f : files)
        EXPECT_EQ(readFile(s.dir + "/" + f.name), f.data) << f.name;
}

TEST(ZmodemToRz, ReceiverAsksForEveryControlCharacterEscaped) {
    const std::vector<Named> files{{"escapes.bin", escapeHeavy(200000)},
                                   {"random.bin", randomData(300000, 10)}};
    const auto s = sendToRz(files, {"-e"});
    ASSERT_TRUE(s.run.started);
    EXPECT_EQ(s.result, Result::Complete);
    for (const Named& f : files)
        EXPECT_EQ(readFile(s.dir + "/" + f.name), f.data) << f.name;
}

TEST(ZmodemToRz, PartialFileThereIsCompletedByOurSender) {
    const std::vector<Named> files{{"resume.bin", randomData(400000, 11)}};
    const auto s = sendToRz(files, {}, {}, [&](const std::string& dir) {
        writeFile(dir + "/resume.bin",
                  Bytes(files[0].data.begin(), files[0].data.begin() + 150001));
    });
    ASSERT_TRUE(s.run.started);
    EXPECT_EQ(s.result, Result::Complete);
    EXPECT_EQ(readFile(s.dir + "/resume.bin"), files[0].data);
    // rz resumes from the last whole kilobyte it holds.
    EXPECT_GT(s.progress.resumeOffset, 140000u);
    EXPECT_LE(s.progress.resumeOffset, 150001u);
}

TEST(ZmodemToRz, CorruptingRelayIsRecoveredThroughZrpos) {
    const std::vector<Named> files{{"noisy.bin", randomData(1 << 20, 12)}};
    const auto s = sendToRz(files, {}, {}, {}, [](PtyLink& link) {
        link.damage = [](std::uint64_t off, std::uint8_t& b) {
            if (off == 3000 || off == 250000 || off == 600000) b ^= 0x44;
        };
    });
    ASSERT_TRUE(s.run.started);
    EXPECT_EQ(s.result, Result::Complete);
    EXPECT_EQ(readFile(s.dir + "/noisy.bin"), files[0].data);
    EXPECT_GE(s.progress.errorCount, 2u);
}

TEST(ZmodemToRz, OurCancelEndsWithUserAborted) {
    Sender* sender = nullptr;
    PeerRun run;
    run.watch = [&](std::uint64_t, telvora::platform::ChildProcess&, int) {
        if (sender && sender->progress().bytesDone > 300000) sender->cancel();
    };
    const auto s = sendToRz({{"big.bin", randomData(8 << 20, 13)}}, {}, run, {}, {}, &sender);
    ASSERT_TRUE(s.run.started);
    EXPECT_TRUE(s.run.engineFinished);
    EXPECT_EQ(s.result, Result::UserAborted);
    EXPECT_EQ(resultCode(s.result), 6);
    EXPECT_NE(s.run.peerExit, 0) << "rz saw the cancel";
}

TEST(ZmodemFromSz, OurCancelEndsWithUserAborted) {
    MemorySink sink;
    PeerRun run;
    Receiver* receiver = nullptr;
    const std::string dir = freshDir("cancel_sz");
    writeFile(dir + "/big.bin", randomData(8 << 20, 14));
    run.argv = {"sz", "-q", dir + "/big.bin"};
    RecordingReporter rep;
    std::unique_ptr<Receiver> owned;
    run.watch = [&](std::uint64_t in, telvora::platform::ChildProcess&, int) {
        if (receiver && in > 300000) receiver->cancel();
    };
    const auto res = runAgainstPeer(run, [&](Link& link) -> Engine& {
        owned = std::make_unique<Receiver>(link, sink, rep);
        receiver = owned.get();
        return *owned;
    });
    ASSERT_TRUE(res.started);
    EXPECT_TRUE(res.engineFinished);
    EXPECT_EQ(owned->result(), Result::UserAborted);
    EXPECT_NE(res.peerExit, 0) << "sz saw the cancel";
    EXPECT_FALSE(sink.files["big.bin"].data.empty()) << "the partial file is kept";
}

TEST(ZmodemToRz, PeerCancelEndsWithRemoteAborted) {
    PeerRun run;
    bool sent = false;
    Sender* sender = nullptr;
    run.watch = [&](std::uint64_t, telvora::platform::ChildProcess& peer, int line) {
        if (!sent && sender && sender->progress().bytesDone > 300000)
            sent = cancelAsPeer(peer, line);
    };
    const auto s = sendToRz({{"big.bin", randomData(8 << 20, 15)}}, {}, run, {}, {}, &sender);
    ASSERT_TRUE(s.run.started);
    EXPECT_TRUE(s.run.engineFinished);
    EXPECT_EQ(s.result, Result::RemoteAborted);
}
