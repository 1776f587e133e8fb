// Our ZModem engines against lrzsz sz and rz on a pty pair, both directions: batches of
// several sizes, escaping of every control character, 8 KB subpackets, resume on either
// side, a corrupting relay recovered through ZRPOS, and cancels from either side.
#include "transfer/zmodem/zmodem_receiver.h"
#include "transfer/zmodem/zmodem_sender.h"

#include "transfer/disk_file.h"
#include "transfer/file_list_source.h"
#include "transfer/receive_sink.h"

#include "doubles.h"
#include "peer_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace telvora::transfer;
using namespace telvora::transfer::zmodem;
using namespace telvora::test;
namespace base = telvora::base;
namespace fs = std::filesystem;

namespace {

// Every byte ZModem escapes, and "@" CR pairs, over and over.
Bytes escapeHeavy(std::size_t n) {
    const Bytes pattern{0x18, 0x10, 0x11, 0x13, 0x90, 0x91, 0x93, '@', 0x0d, 0xc0, 0x8d,
                        0x00, 0x01, 0x1f, 0x7f, 0xff, 0x98, '*',  '*', 0x18, 'B',  '0'};
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = pattern[i % pattern.size()];
    return d;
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
    std::string sent, downloads; // sz's directory, our download directory
    Bytes file(const std::string& name) const { return readFile(downloads + "/" + name); }
};

// sz sends the named files of sent into downloads (files already there stay).
Received receiveInto(const std::string& sent, const std::string& downloads,
                     const std::vector<std::string>& names, std::vector<std::string> flags,
                     PeerRun run = {}, bool backup = false) {
    Received out;
    out.sent = sent;
    out.downloads = downloads;
    // sz runs in the test's own working directory because run.dir is left empty here, so each file
    // goes on its command line as a full path under sent.
    run.argv = {"sz", "-q"};
    run.argv.insert(run.argv.end(), flags.begin(), flags.end());
    for (const std::string& name : names)
        run.argv.push_back(sent + "/" + name);
    // The sink writes into downloads; backup is only passed through, and the killed-receiver test
    // runs with it on and still expects a single file afterwards.
    DownloadSink sink(downloads, backup);
    std::unique_ptr<Receiver> receiver;
    // The receiver needs the link that runAgainstPeer creates, so it is built inside the factory;
    // the unique_ptr outlives the run so its result and progress can still be read below.
    out.run = runAgainstPeer(run, [&](base::Link& link) -> Engine& {
        receiver = std::make_unique<Receiver>(link, sink, out.reporter);
        return *receiver;
    });
    // If the pty or sz fails to start, the factory never runs, receiver stays null and result
    // stays None; tests catch that case through run.started.
    if (receiver) {
        out.result = receiver->result();
        out.progress = receiver->progress();
    }
    return out;
}

// sz sends files (written to its directory first) into our download directory.
Received receiveFromSz(const std::vector<Named>& files, std::vector<std::string> flags,
                       PeerRun run = {}, std::function<void(Received&)> prepare = {}) {
    Received dirs;
    dirs.sent = freshDir("from_sz");
    dirs.downloads = freshDir("downloads");
    std::vector<std::string> names;
    for (const Named& f : files) {
        writeFile(dirs.sent + "/" + f.name, f.data);
        names.push_back(f.name);
    }
    // prepare runs after sz's files exist and before sz starts, so it can plant partial downloads
    // and copy sz's file times onto them.
    if (prepare) prepare(dirs);
    // backup stays at its default false on this path; only the crash test turns it on through
    // receiveInto.
    return receiveInto(dirs.sent, dirs.downloads, names, std::move(flags), std::move(run));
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
    // The source files live apart from rz's directory, so that directory holds only what rz wrote
    // or what prepare planted.
    const std::string from = freshDir("to_rz_source");
    if (prepare) prepare(out.dir);
    // rz starts in out.dir, so the files it receives land there and the tests read them back from
    // s.dir.
    run.dir = out.dir;
    run.argv = {"rz", "-q"};
    run.argv.insert(run.argv.end(), flags.begin(), flags.end());
    std::vector<std::string> names;
    for (const Named& f : files) {
        writeFile(from + "/" + f.name, f.data);
        names.push_back(f.name);
    }
    FileListSource source(from, names);
    RecordingReporter reporter;
    std::unique_ptr<Sender> sender;
    out.run = runAgainstPeer(
        run,
        [&](base::Link& link) -> Engine& {
            sender = std::make_unique<Sender>(link, source, reporter);
            // handle lets a watch hook reach the sender while the run is in progress; the pointer
            // is only usable until sendToRz returns, when the sender is destroyed.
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
    // The peer is stopped before the sequence goes on its side of the line, so it neither reads
    // those bytes nor answers while our engine receives them; SIGKILL then ends it for good.
    const std::uint8_t seq[] = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 8,
                                8,    8,    8,    8,    8,    8,    8,    8,    8};
    // Only a full write counts, and callers record the cancel as sent only when this returns true,
    // so a short write is tried again on a later round.
    const bool ok = ::write(line, seq, sizeof seq) == static_cast<ssize_t>(sizeof seq);
    ::kill(peer.pid(), SIGKILL);
    return ok;
}

// An empty file, one byte, one below, at and one above 1024, and 1 MiB.
const std::vector<std::size_t> kSizes{0, 1, 1023, 1024, 1025, 1 << 20};

} // namespace

TEST(ZmodemFromSz, BatchOfSizes) {
    const auto files = sizedFiles(kSizes);
    const auto r = receiveFromSz(files, {});
    // With sz missing, started stays false and the ASSERT ends the test before any file
    // comparison.
    ASSERT_TRUE(r.run.started) << "sz must be installed";
    EXPECT_TRUE(r.run.engineFinished);
    EXPECT_EQ(r.run.peerExit, 0);
    EXPECT_EQ(r.result, Result::Complete);
    for (const Named& f : files)
        EXPECT_EQ(r.file(f.name), f.data) << f.name;
}

TEST(ZmodemFromSz, EscapeEverythingAndEightKilobyteSubpackets) {
    // Each flag set gets fresh directories from receiveFromSz; failures are labelled by flags[0]
    // only, so the "-e -8" case is reported as "-e".
    for (const auto& flags : {std::vector<std::string>{"-e"}, {"-8"}, {"-e", "-8"}}) {
        const std::vector<Named> files{{"escapes.bin", escapeHeavy(200000)},
                                       {"random.bin", randomData(1 << 20, 9)}};
        const auto r = receiveFromSz(files, flags);
        ASSERT_TRUE(r.run.started);
        EXPECT_EQ(r.result, Result::Complete) << flags[0];
        for (const Named& f : files)
            EXPECT_EQ(r.file(f.name), f.data) << f.name << " " << flags[0];
    }
}

TEST(ZmodemFromSz, PartialFileHereIsCompletedFromWhereItStops) {
    const std::vector<Named> files{{"resume.bin", randomData(300000, 4)}};
    const auto r = receiveFromSz(files, {}, {}, [&](Received& rx) {
        // A broken-off receive leaves the partial file with the sender's time.
        const std::string partial = rx.downloads + "/resume.bin";
        // The first 123457 bytes of the real data carrying sz's file time; the receiver must
        // resume at exactly this length, whereas rz in PartialFileThereIsCompletedByOurSender
        // rounds down.
        writeFile(partial, Bytes(files[0].data.begin(), files[0].data.begin() + 123457));
        setFileMtime(partial, fileMtime(rx.sent + "/resume.bin"));
    });
    ASSERT_TRUE(r.run.started);
    EXPECT_EQ(r.result, Result::Complete);
    EXPECT_EQ(r.file("resume.bin"), files[0].data);
    EXPECT_EQ(r.progress.resumeOffset, 123457u);
    EXPECT_TRUE(r.reporter.sawStatus(XferStatus::Resuming));
}

// The receiver runs in a child process killed part-way (as a crash or a power cut ends
// the program): the partial it leaves already carries sz's date, so the next offer of
// the same file resumes at the partial's length instead of making a second copy.
TEST(ZmodemFromSz, PartialLeftByAKilledReceiverIsResumedAtItsLength) {
    // 2 MiB paced at 100000 bytes per second takes about 21 s, so the child is still transferring
    // when the partial passes 2/5 of it (838860 bytes).
    const Bytes data = randomData(2 << 20, 35);
    const std::string sent = freshDir("crash_from_sz");
    const std::string downloads = freshDir("crash_downloads");
    writeFile(sent + "/crash.bin", data);
    const fs::path partial = fs::path(downloads) / "crash.bin";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so the forked copy never returns into gtest to run further
    // tests or exit handlers.
    if (child == 0) {
        PeerRun slow;
        slow.bytesPerSecond = 100000; // still busy when the parent kills it
        receiveInto(sent, downloads, {"crash.bin"}, {"-b"}, slow, true);
        ::_exit(0);
    }
    // Reads 0 while the file does not exist yet; the error_code overload reports that instead of
    // throwing.
    const auto partialSize = [&] {
        std::error_code ec;
        const auto n = fs::file_size(partial, ec);
        return ec ? std::uintmax_t{0} : n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 2 ms; if 60 s pass first, the ASSERT_GE below fails instead of the test hanging.
    while (partialSize() < data.size() * 2 / 5 && std::chrono::steady_clock::now() < deadline)
        ::usleep(2000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit would mean the transfer finished before the kill, leaving no partial to
    // resume.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the receiver ended before it was killed";
    const std::uint64_t kept = partialSize();
    ASSERT_GE(kept, data.size() * 2 / 5);
    ASSERT_LT(kept, data.size());
    // The partial already carries sz's time; that is what lets the next run resume it.
    EXPECT_EQ(fileMtime(partial), fileMtime(sent + "/crash.bin"));

    // The second run is unpaced, with backup on as before.
    const auto r = receiveInto(sent, downloads, {"crash.bin"}, {"-b"}, {}, true);
    ASSERT_TRUE(r.run.started);
    EXPECT_EQ(r.result, Result::Complete);
    EXPECT_EQ(r.progress.resumeOffset, kept);
    EXPECT_TRUE(r.reporter.sawStatus(XferStatus::Resuming));
    // Only the rest crossed the line (with its framing and escapes, well under double).
    EXPECT_LT(r.run.bytesIn, (data.size() - kept) * 3 / 2);
    EXPECT_EQ(readFile(partial.string()), data);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(downloads))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"crash.bin"}) << "no backup copy beside it";
}

TEST(ZmodemFromSz, LongerFileHereIsNotResumedButReplaced) {
    const std::vector<Named> files{{"other.bin", randomData(5000, 16)}};
    const auto r = receiveFromSz(files, {}, {}, [&](Received& rx) {
        const std::string local = rx.downloads + "/other.bin";
        // The local file is longer than the one offered (9000 against 5000) and has the same time,
        // yet the receiver restarts at 0 and the result matches sz's data.
        writeFile(local, randomData(9000, 17));
        setFileMtime(local, fileMtime(rx.sent + "/other.bin"));
    });
    ASSERT_TRUE(r.run.started);
    EXPECT_EQ(r.result, Result::Complete);
    EXPECT_EQ(r.file("other.bin"), files[0].data);
    EXPECT_EQ(r.progress.resumeOffset, 0u);
}

TEST(ZmodemFromSz, HostileNamesStayInsideTheDownloadDirectory) {
    // sz sends only the last component; a name made to climb out is cut by the sink.
    const auto r = receiveFromSz({{"evil\\..\\..\\x.bin", bytesOf("x")}}, {});
    ASSERT_TRUE(r.run.started);
    EXPECT_EQ(r.result, Result::Complete);
    for (const auto& e : fs::directory_iterator(r.downloads))
        EXPECT_EQ(e.path().parent_path(), fs::path(r.downloads)) << e.path();
    // Exactly one entry: the received file under a name that stays inside downloads.
    EXPECT_EQ(std::distance(fs::directory_iterator(r.downloads), fs::directory_iterator()), 1);
}

TEST(ZmodemFromSz, CorruptingRelayIsRecoveredThroughZrpos) {
    const std::vector<Named> files{{"noisy.bin", randomData(1 << 20, 5)}};
    PeerRun run;
    run.damageIn = [](std::uint64_t off, std::uint8_t& b) {
        // The offsets count bytes coming from sz; 200000 and 200001 are neighbours, so the bound
        // below asks for three errors rather than four.
        if (off == 5000 || off == 200000 || off == 200001 || off == 700000) b ^= 0x21;
    };
    const auto r = receiveFromSz(files, {}, run);
    ASSERT_TRUE(r.run.started);
    EXPECT_EQ(r.result, Result::Complete);
    EXPECT_EQ(r.file("noisy.bin"), files[0].data);
    EXPECT_GE(r.progress.errorCount, 3u);
}

// A line that damages every data subpacket (its CRC, after ZDLE and the frame end) once
// the file has been announced: no data ever gets through, and the transfer must end with
// the error-count result once the ceiling is passed, not loop for ever.
TEST(ZmodemFromSz, RelayThatDamagesEverySubpacketEndsAtTheErrorCeiling) {
    PeerRun run;
    run.limit = std::chrono::seconds(300);
    // afterZdle is set by a 0x18 byte that does not itself follow one. A byte from 'h' to 'k'
    // right after it counts as a frame end. Once two frame ends have been seen, the next other
    // byte is flipped and the count drops to 1. The first subpacket (the file info) therefore
    // passes, and every later one has the byte after its frame end damaged.
    run.damageIn = [afterZdle = false, frameEnds = 0](std::uint64_t, std::uint8_t& b) mutable {
        const bool frameEnd = afterZdle && b >= 'h' && b <= 'k';
        afterZdle = b == 0x18 && !afterZdle;
        if (frameEnd)
            ++frameEnds;
        else if (frameEnds >= 2 && std::exchange(frameEnds, 1) >= 2)
            b ^= 0x40; // a CRC byte
    };
    const auto r = receiveFromSz({{"noisy.bin", randomData(200000, 7)}}, {}, run);
    ASSERT_TRUE(r.run.started);
    // engineFinished shows the receiver stopped on its own within the 300 s limit instead of
    // looping.
    EXPECT_TRUE(r.run.engineFinished);
    EXPECT_EQ(r.result, Result::ErrorCount);
    EXPECT_EQ(resultCode(r.result), 12);
    EXPECT_GT(r.progress.errorCount, kErrorCeiling);
    EXPECT_TRUE(r.reporter.sawStatus(XferStatus::BadCrc));
    EXPECT_TRUE(r.reporter.saw(1322));
}

TEST(ZmodemFromSz, PeerCancelEndsWithRemoteAborted) {
    PeerRun run;
    bool sent = false;
    run.watch = [&](std::uint64_t in, telvora::platform::ChildProcess& peer, int line) {
        // watch runs every round with the bytes received from sz; sent keeps the cancel to one
        // successful write.
        if (!sent && in > 300000) sent = cancelAsPeer(peer, line);
    };
    // 8 MiB is large enough that the transfer is still running when 300000 bytes have arrived.
    const auto r = receiveFromSz({{"big.bin", randomData(8 << 20, 6)}}, {}, run);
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
        // The first 150001 bytes are planted in rz's directory before rz starts.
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
        // setupLink puts the damage hook on our PtyLink, so it changes bytes on their way to rz;
        // the offsets count every byte we have written.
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
        // The condition is checked every round, so cancel can be called on several rounds before
        // the engine finishes.
        if (sender && sender->progress().bytesDone > 300000) sender->cancel();
    };
    const auto s = sendToRz({{"big.bin", randomData(8 << 20, 13)}}, {}, run, {}, {}, &sender);
    ASSERT_TRUE(s.run.started);
    EXPECT_TRUE(s.run.engineFinished);
    EXPECT_EQ(s.result, Result::UserAborted);
    EXPECT_EQ(resultCode(s.result), 6);
    // A nonzero exit shows rz received the cancel rather than completing.
    EXPECT_NE(s.run.peerExit, 0) << "rz saw the cancel";
}

TEST(ZmodemFromSz, OurCancelEndsWithUserAborted) {
    PeerRun run;
    Receiver* receiver = nullptr;
    const std::string dir = freshDir("cancel_sz");
    const std::string downloads = freshDir("cancel_downloads");
    writeFile(dir + "/big.bin", randomData(8 << 20, 14));
    // Built directly on runAgainstPeer so a raw pointer to the receiver exists for the watch; sz
    // gets a full path because no run.dir is set.
    run.argv = {"sz", "-q", dir + "/big.bin"};
    RecordingReporter rep;
    DownloadSink sink(downloads, false);
    std::unique_ptr<Receiver> owned;
    run.watch = [&](std::uint64_t in, telvora::platform::ChildProcess&, int) {
        // in counts bytes read from sz, so the cancel comes once more than 300000 have arrived.
        if (receiver && in > 300000) receiver->cancel();
    };
    const auto res = runAgainstPeer(run, [&](base::Link& link) -> Engine& {
        owned = std::make_unique<Receiver>(link, sink, rep);
        receiver = owned.get();
        return *owned;
    });
    ASSERT_TRUE(res.started);
    EXPECT_TRUE(res.engineFinished);
    EXPECT_EQ(owned->result(), Result::UserAborted);
    EXPECT_EQ(resultCode(owned->result()), 6);
    EXPECT_NE(res.peerExit, 0) << "sz saw the cancel";
    // The cancelled download leaves a partial file with data in it.
    EXPECT_FALSE(readFile(downloads + "/big.bin").empty()) << "the partial file is kept";
}

TEST(ZmodemToRz, PeerCancelEndsWithRemoteAborted) {
    PeerRun run;
    bool sent = false;
    Sender* sender = nullptr;
    run.watch = [&](std::uint64_t, telvora::platform::ChildProcess& peer, int line) {
        // The cancel is written as the peer once our sender has passed 300000 bytes; sent stops
        // repeats after the first full write.
        if (!sent && sender && sender->progress().bytesDone > 300000)
            sent = cancelAsPeer(peer, line);
    };
    const auto s = sendToRz({{"big.bin", randomData(8 << 20, 15)}}, {}, run, {}, {}, &sender);
    ASSERT_TRUE(s.run.started);
    EXPECT_TRUE(s.run.engineFinished);
    EXPECT_EQ(s.result, Result::RemoteAborted);
}
