// Whole B+ sessions against our host peer on a pty: the ENQ answer (the line goes to 8N1),
// the quiet '+' exchange, downloads and uploads byte for byte under several parameter
// sets, resume accepted and refused, failures from either side, every fault the host can
// inject, and a hostile download name.
#include "transfer/bplus/bplus_engine.h"
#include "transfer/disk_file.h"
#include "transfer/receive_sink.h"

#include "host_run.h"
#include "transfer/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace telvora;
using namespace telvora::transfer;
using namespace telvora::test;
namespace fs = std::filesystem;

namespace {

std::string randomText(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Every byte the default and the full quote sets mark, over and over.
std::string controlHeavy(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i % 3 == 0 ? i % 0x20 : (i % 3 == 1 ? 0x80 + i % 0x20 : 0x10));
    return s;
}

// One session: our download and upload directories, the host's own directory.
struct Session {
    // Declared first so that it is built before the paths below; the members are built in
    // declaration order, so down, up and host come from root, uploads from up, sink from down, and
    // files from down and uploads. Moving root or the paths lower would make them read members not
    // yet built.
    TempDir root;
    fs::path down = root / "down", up = root / "up", host = root / "host";
    bplus::UploadDirectory uploads{up, {}};
    DownloadSink sink{down, false};
    bplus::DiskHostFiles files{down, uploads};
    HostRun run;
    // Creates the three directories before any transfer and gives the host its own directory. The
    // args start with the timeout; download() and upload() append commands after it, while
    // option() inserts before it.
    Session() {
        fs::create_directories(down);
        fs::create_directories(up);
        fs::create_directories(host);
        run.dir = host.string();
        run.args = {"--timeout-ms", "1000"};
    }
    void hostFile(const std::string& name, const std::string& data) {
        writeFile(host / name, data);
    }
    // The first argument is the file in the host directory and the second is the name the host
    // announces. That name decides where the file lands in down, as the hostile-name test shows.
    void download(const std::string& local, const std::string& name) {
        run.args.insert(run.args.end(), {"download", (host / local).string(), name});
    }
    // The name is what the host requests from our upload directory and may use backslashes
    // ("sub\\B.BIN"); saveAs is where the host writes the file inside its own directory.
    void upload(const std::string& name, const std::string& saveAs) {
        run.args.insert(run.args.end(), {"upload", name, (host / saveAs).string()});
    }
    // Inserts at the front, so an option given after download() or upload() still comes before
    // every command.
    void option(std::initializer_list<std::string> o) {
        run.args.insert(run.args.begin(), o.begin(), o.end());
    }
    HostOutcome go() { return runWithHost(run, sink, files); }
};

// Engine 0 is the session's first engine. It must have done the '+' exchange and end with no
// result, and each transfer adds one more engine, so the expected count is one plus the number of
// transfers. ASSERT stops the test before r.engines[0] is read if the count is wrong.
void expectClean(const HostOutcome& r, std::size_t engines) {
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.hostExit, 0) << r.log;
    ASSERT_EQ(r.engines.size(), engines) << r.log;
    EXPECT_TRUE(r.engines[0].quiet) << "the '+' exchange";
    EXPECT_EQ(r.engines[0].result, Result::None);
}

} // namespace

// The host starts at 7E1; the ENQ answer must leave the line at 8N1, and the log must show the
// negotiated defaults.
TEST(BplusHost, EnqSwitchesTheLineAndTheParametersEndQuietly) {
    Session s;
    s.option({"--banner", "Host ready"});
    s.run.start.dataBits = 7;
    s.run.start.parity = platform::Parity::Even;
    const HostOutcome r = s.go();
    expectClean(r, 1);
    EXPECT_EQ(r.enqs, 1);
    EXPECT_EQ(r.end.dataBits, 8);
    EXPECT_EQ(r.end.parity, platform::Parity::None);
    EXPECT_TRUE(r.messages.empty()); // no result, no message
    EXPECT_NE(std::string(r.terminal.begin(), r.terminal.end()).find("Host ready"),
              std::string::npos);
    EXPECT_NE(r.log.find("block 1024 window 2 crc"), std::string::npos) << r.log;
}

TEST(BplusHost, DownloadsByteForByteUnderEachParameterSet) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int baudIndex;
        const char* expectParams;
    };
    // Each case sets the host options and the baud index, and gives the parameter text the host
    // log must contain; all sizes are sent under every case.
    const Case cases[] = {
        {"CRC, 1 KB, window 2", {}, 9, "block 1024 window 2 crc"},
        {"checksum, window 1", {"--cm", "0", "--ws", "0"}, 9, "block 1024 window 1 checksum"},
        {"host BS 0 means 4", {"--bs", "0"}, 9, "block 512 window 2 crc"},
        {"300 baud: 128-byte blocks", {}, 0, "block 128 window 2 crc"},
        {"the host quotes every control", {"--qs", "FFFFFFFFFFFFFFFF"}, 9, "block 1024"},
    };
    // Covers an empty file, a single byte, exactly 1024 bytes, several blocks ending in a partial
    // one, and many blocks.
    const std::size_t sizes[] = {0, 1, 1024, 5000, 70001};
    for (const Case& c : cases) {
        Session s;
        s.run.baudIndex = c.baudIndex;
        s.run.args.insert(s.run.args.begin(), c.options.begin(), c.options.end());
        std::vector<std::string> data;
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            // Odd indexes (sizes 1 and 5000) get control-heavy data; even indexes get random bytes
            // with seed 11 + i, so each file differs.
            data.push_back(i % 2 ? controlHeavy(sizes[i]) : randomText(sizes[i], 11 + i));
            s.hostFile("f" + std::to_string(i), data.back());
            s.download("f" + std::to_string(i), "FILE" + std::to_string(i) + ".BIN");
        }
        const HostOutcome r = s.go();
        SCOPED_TRACE(c.what);
        // One engine for the '+' exchange plus one per file: 1 + 5 = 6.
        expectClean(r, 1 + std::size(sizes));
        EXPECT_NE(r.log.find(c.expectParams), std::string::npos) << r.log;
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            EXPECT_EQ(r.engines[1 + i].result, Result::Complete) << i;
            EXPECT_EQ(readFile(s.down / ("FILE" + std::to_string(i) + ".BIN")), data[i]) << i;
        }
    }
}

// The length reported in progress must match the host's 3000 bytes, and the saved file must take
// the date the host sends.
TEST(BplusHost, DownloadTakesTheDateAndLengthOfTheInformationPacket) {
    Session s;
    s.hostFile("a", randomText(3000, 5));
    s.download("a", "DATED.BIN");
    const HostOutcome r = s.go();
    expectClean(r, 2);
    ASSERT_TRUE(r.engines[1].progress.fileLength);
    EXPECT_EQ(*r.engines[1].progress.fileLength, 3000u);
    // The host sends 2023-11-14 22:13:20 UTC as local time (seconds kept even).
    EXPECT_EQ(fileMtime(s.down / "DATED.BIN"), 1700000000);
}

// Covers a large file, a file in a subdirectory named with a backslash separator, and an empty
// file; the empty one must still be created on the host with size 0.
TEST(BplusHost, UploadsByteForByte) {
    Session s;
    const std::string a = randomText(70001, 3), b = controlHeavy(2048), empty;
    writeFile(s.up / "A.BIN", a);
    fs::create_directories(s.up / "sub");
    writeFile(s.up / "sub" / "B.BIN", b);
    writeFile(s.up / "EMPTY", empty);
    s.upload("A.BIN", "a.out");
    s.upload("sub\\B.BIN", "b.out");
    s.upload("EMPTY", "e.out");
    const HostOutcome r = s.go();
    expectClean(r, 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(r.engines[static_cast<std::size_t>(i)].result, Result::Complete) << i;
    EXPECT_EQ(readFile(s.host / "a.out"), a);
    EXPECT_EQ(readFile(s.host / "b.out"), b);
    EXPECT_TRUE(fs::exists(s.host / "e.out"));
    EXPECT_EQ(fs::file_size(s.host / "e.out"), 0u);
}

// A missing file and a path that climbs out of the upload directory must both end as NotFound. The
// host log must record both failures, and y.out must never be written.
TEST(BplusHost, UploadOfAMissingOrOutsideFileIsRefusedWithM) {
    Session s;
    writeFile(s.root / "outside.txt", "private");
    s.upload("NOSUCH.TXT", "x.out");
    s.upload("..\\outside.txt", "y.out");
    const HostOutcome r = s.go();
    expectClean(r, 3);
    EXPECT_EQ(r.engines[1].result, Result::NotFound);
    EXPECT_EQ(r.engines[2].result, Result::NotFound);
    EXPECT_TRUE(r.saw(1329));
    EXPECT_NE(r.log.find("upload NOSUCH.TXT failed M"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("upload ..\\outside.txt failed M"), std::string::npos) << r.log;
    EXPECT_FALSE(fs::exists(s.host / "y.out"));
}

TEST(BplusHost, ResumeAcceptedOrRefusedByTheHost) {
    // With same, the partial copy is a true prefix, so the host accepts the resume and the offset
    // is 80000. Otherwise the host refuses, the offset is 0, and the whole 200000 bytes replace
    // the unrelated 80000.
    for (bool same : {true, false}) {
        Session s;
        const std::string full = randomText(200000, 21);
        s.hostFile("big", full);
        // A partial copy: the same first part, or another file of that length.
        writeFile(s.down / "BIG.BIN", same ? full.substr(0, 80000) : randomText(80000, 99));
        s.download("big", "BIG.BIN");
        const HostOutcome r = s.go();
        SCOPED_TRACE(same ? "accepted" : "refused");
        expectClean(r, 2);
        EXPECT_EQ(r.engines[1].result, Result::Complete);
        EXPECT_EQ(readFile(s.down / "BIG.BIN"), full);
        EXPECT_NE(r.log.find(same ? "resume 80000 " : "resume 80000"), std::string::npos);
        EXPECT_NE(r.log.find(same ? "accepted" : "refused"), std::string::npos) << r.log;
        EXPECT_EQ(r.engines[1].progress.resumeOffset, same ? 80000u : 0u);
    }
}

// After the host fails at its fourth packet, the 3 × 1024 bytes already written stay on disk
// instead of being removed.
TEST(BplusHost, FailureFromTheHostKeepsThePartialFile) {
    Session s;
    s.hostFile("a", randomText(10000, 8));
    s.download("a", "PART.BIN");
    s.option({"--fault", "fail@4"});
    const HostOutcome r = s.go();
    expectClean(r, 2);
    EXPECT_EQ(r.engines[1].result, Result::RemoteAborted);
    EXPECT_TRUE(r.saw(1312));
    EXPECT_EQ(fs::file_size(s.down / "PART.BIN"), 3u * 1024);
}

TEST(BplusHost, FailureFromTheHostDuringAnUpload) {
    Session s;
    writeFile(s.up / "A.BIN", randomText(10000, 4));
    s.upload("A.BIN", "a.out");
    s.option({"--fault", "fail@3"});
    const HostOutcome r = s.go();
    expectClean(r, 2);
    EXPECT_EQ(r.engines[1].result, Result::RemoteAborted);
    EXPECT_NE(r.log.find("host failed at packet 3"), std::string::npos) << r.log;
}

// Each fault must still end in Complete with identical bytes. engineCounts marks the faults where
// the engine itself must report at least one error; for the others only the host log text is
// checked.
TEST(BplusHost, EveryFaultOfTheHostIsRecovered) {
    struct Case {
        const char* fault;
        bool download;
        bool engineCounts;     // the engine counts an error
        const char* hostShows; // in the host's log
    };
    const Case cases[] = {
        {"bad-check@2", true, true, "bad check"},
        {"wrong-digit@3", true, true, "sent with digit"},
        {"repeat-digit@2", true, false, "sent twice"},
        {"drop-ack@2", true, false, "resync"},
        {"enq@3", true, false, "resync"},
        {"wait@2", true, false, "done"},
        {"etx@2", true, false, "done"},
        {"nak@2", false, true, "answered with NAK"},
        {"etx@3", false, true, "answered with ETX"},
        {"wait@2", false, false, "done"},
    };
    for (const Case& c : cases) {
        Session s;
        const std::string data = randomText(9000, 31);
        if (c.download) {
            s.hostFile("a", data);
            s.download("a", "A.BIN");
        } else {
            writeFile(s.up / "A.BIN", data);
            s.upload("A.BIN", "a.out");
        }
        s.option({"--fault", c.fault});
        const HostOutcome r = s.go();
        SCOPED_TRACE(std::string(c.fault) + (c.download ? " download" : " upload"));
        expectClean(r, 2);
        EXPECT_EQ(r.engines[1].result, Result::Complete) << r.log;
        EXPECT_EQ(readFile(c.download ? s.down / "A.BIN" : s.host / "a.out"), data);
        EXPECT_NE(r.log.find(c.hostShows), std::string::npos) << r.log;
        if (c.engineCounts) {
            EXPECT_GT(r.engines[1].progress.errorCount, 0u);
        }
    }
}

// A name with ".." segments and an absolute path must each be reduced to the last component. Both
// files must land inside down, with nothing created beside the session root or in /tmp.
TEST(BplusHost, HostileNameIsKeptInsideTheDownloadDirectory) {
    Session s;
    s.hostFile("a", "payload");
    s.download("a", "..\\..\\evil.txt");
    s.download("a", "/tmp/telvora-bplus-evil");
    const HostOutcome r = s.go();
    expectClean(r, 3);
    EXPECT_EQ(readFile(s.down / "evil.txt"), "payload");
    EXPECT_EQ(readFile(s.down / "telvora-bplus-evil"), "payload");
    EXPECT_FALSE(fs::exists(s.root / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/telvora-bplus-evil"));
}

TEST(BplusHost, LostBytesOnTheLineAreRecovered) {
    // The relay drops one byte of the host's stream in the middle of a data packet, and
    // one of our acknowledgements.
    Session s;
    const std::string data = randomText(20000, 41);
    s.hostFile("a", data);
    s.download("a", "A.BIN");
    // Returning false drops that byte. Direction 0 loses byte 6000 of the host's stream and the
    // other direction loses byte 60, so exactly one byte is lost each way.
    s.run.filter = [](int dir, std::uint64_t index, std::uint8_t&) {
        if (dir == 0) return index != 6000;
        return index != 60;
    };
    const HostOutcome r = s.go();
    expectClean(r, 2);
    EXPECT_EQ(r.engines[1].result, Result::Complete) << r.log;
    EXPECT_EQ(readFile(s.down / "A.BIN"), data);
    // Recovery from the lost bytes must show up as at least one counted error while the file still
    // arrives intact.
    EXPECT_GT(r.engines[1].progress.errorCount, 0u);
}
