// The B+ engine in memory, the host's side played by the test: the ENQ answer, the '+'
// exchange and its quiet end, block sizes by speed, downloads (repeats, resume, write
// failures, hostile names), uploads (missing files, the window, resynchronisation), the
// sequence digit kept between engines, and the upload decision.
#include "transfer/bplus/bplus_engine.h"
#include "transfer/bplus/enq_autostart.h"

#include "transfer/receive_sink.h"

#include "memory_files.h"
#include "transfer/temp_dir.h"
#include "transfer/zmodem/doubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace telvora::transfer;
using namespace telvora::transfer::bplus;
using namespace telvora::test;
namespace base = telvora::base;
namespace fs = std::filesystem;

namespace {

// What the engine sent, read back.
struct Out {
    // events and digits grow together, one entry per reader event, but bodies gets an entry only
    // for Packet events, so an index into bodies does not match the same index in events.
    std::vector<Reader::Event> events;
    std::vector<std::uint8_t> digits;
    std::vector<Bytes> bodies; // of packets
    Bytes raw;
    int count(Reader::Event e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
    // An acknowledgement is an Ack event whose digit is d; a packet carrying digit d does not
    // count.
    bool acked(std::uint8_t d) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == Reader::Event::Ack && digits[i] == d) return true;
        return false;
    }
};

// A fresh Reader on each call, set to the link's current check, so every out() reads the engine's
// bytes with whatever check method was negotiated at that moment; raw is kept for byte-level
// checks.
Out parse(const Bytes& raw, Check c) {
    Out o;
    o.raw = raw;
    Reader r;
    r.setCheck(c);
    for (std::uint8_t b : raw) {
        const auto ev = r.see(b);
        if (ev == Reader::Event::None) continue;
        o.events.push_back(ev);
        o.digits.push_back(r.digit());
        if (ev == Reader::Event::Packet) o.bodies.emplace_back(r.body().begin(), r.body().end());
    }
    return o;
}

// Independent CRC-16 (polynomial 1021h, high bit first, started at FFFFh, no final XOR), used to
// check the resume CRC the engine reports without going through packetCheck.
std::uint16_t crcByHand(const Bytes& data) {
    std::uint16_t c = 0xFFFF;
    for (std::uint8_t b : data) {
        // Shifting the byte into the high half lets each of the eight rounds test bit 15, shift
        // left and XOR in 1021h when that bit was set.
        c ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
    }
    return c;
}

// The host's end of the link, with an engine started by its DLE 'B'.
class Rig {
public:
    MemoryLink link;
    MemorySink memorySink;
    // sink and files point at the in-memory doubles unless a test swaps them, and it must swap
    // them before the first send, because the engine is built on that send from whatever they
    // point at then.
    FileSink* sink = &memorySink;
    MemoryHostFiles memoryFiles;
    HostFiles* files = &memoryFiles;
    RecordingReporter reporter;
    // The tests read this state after the engine has run to see what it negotiated and which digit
    // it reached, and later engines in the same test start from it.
    LinkState state;
    std::unique_ptr<BplusEngine> engine;

    // A link already negotiated: CRC, 1 KB blocks, window 2, resume allowed.
    void negotiated() {
        // Both sides use default Params, so the engine starts straight at a command with no '+'
        // packet on the wire.
        Params host;
        state.negotiate(Params{}, host);
    }
    // The host's packet with the next digit; the engine starts on its DLE 'B'.
    void send(std::string_view body, int baud = 9) { send(bytesOf(body), baud); }
    void send(const Bytes& body, int baud = 9) {
        // Digits come from the shared state, so consecutive sends carry consecutive digits: on a
        // fresh state the first is '1'.
        const std::uint8_t digit = state.nextDigit();
        sendWithDigit(body, digit, baud);
    }
    // The baud index matters only on the first packet, when the engine is built; later calls
    // ignore it.
    void sendWithDigit(const Bytes& body, std::uint8_t digit, int baud = 9) {
        Bytes wire;
        encodePacket(wire, digit, body, state.check, state.quotes);
        if (!engine) {
            engine =
                std::make_unique<BplusEngine>(link, *sink, *files, reporter, state, Options{baud});
            // In the program the autostart detector claims DLE 'B' before the engine exists, so
            // the engine's first bytes begin at the digit.
            wire.erase(wire.begin(), wire.begin() + 2); // the terminal took DLE 'B'
        }
        feed(wire);
    }
    // engine->feed may take only part of what it is offered, or none while it works on something
    // (see the resume check), so the rest is offered again after each pump; the 10000-round limit
    // stops a stuck engine from hanging the test.
    void feed(const Bytes& b) {
        std::size_t at = 0;
        for (int i = 0; i < 10000 && at < b.size(); ++i) {
            at += engine->feed({b.data() + at, b.size() - at});
            engine->pump();
        }
        // Pumping until it is no longer Busy lets the engine finish answering before the test
        // reads its output.
        for (int i = 0; i < 100 && engine->pump() == base::Step::Busy; ++i) {
        }
    }
    // DLE followed by the digit is the acknowledgement on the wire.
    void ack(std::uint8_t digit) { feed({0x10, digit}); }
    // take() empties what the engine wrote, so each call shows only new output; tests call it only
    // to discard earlier bytes.
    Out out() { return parse(link.take(), state.check); }
    bool done() const { return engine && engine->finished(); }
};

} // namespace

// The ENQ is consumed and answered with DLE '+' '+' DLE '0', and the shared state is reset to
// digit '0', not negotiated, checksum, whatever it held before.
TEST(BplusEnq, AnswersAndSetsEightBitsNoParity) {
    LinkState state;
    state.digit = '7';
    state.negotiated = true;
    state.check = Check::Crc;
    Bytes sent;
    int eightN1 = 0, starts = 0;
    EnqAutoStart d(state, {[&] { ++eightN1; },
                           [&](std::span<const std::uint8_t> b) {
                               sent.insert(sent.end(), b.begin(), b.end());
                           },
                           [&] { ++starts; }});
    const auto v = d.see(0x05);
    EXPECT_EQ(v.action, telvora::terminal::AutoStartAction::Consume);
    EXPECT_EQ(sent, (Bytes{0x10, 0x2B, 0x2B, 0x10, 0x30}));
    EXPECT_EQ(eightN1, 1);
    EXPECT_EQ(state.digit, '0');
    EXPECT_FALSE(state.negotiated);
    EXPECT_EQ(state.check, Check::Checksum);
    EXPECT_EQ(starts, 0);
    // DLE then anything but 'B' passes; DLE 'B' claims the stream and starts the engine.
    EXPECT_EQ(d.see(0x10).action, telvora::terminal::AutoStartAction::Pass);
    EXPECT_EQ(d.see('x').action, telvora::terminal::AutoStartAction::Pass);
    EXPECT_EQ(d.see('B').action, telvora::terminal::AutoStartAction::Pass);
    d.see(0x10);
    EXPECT_EQ(d.see('B').action, telvora::terminal::AutoStartAction::Claim);
    EXPECT_EQ(starts, 1);
}

// quietRun gives the length of the leading run the detector may pass on without seeing byte by
// byte: it stops before an ENQ or DLE, as in "abc" DLE 'B' giving 3, and gives 0 after a DLE
// because the next byte could be 'B'.
TEST(BplusEnq, QuietRunStopsAtEnqOrDleAndAfterADle) {
    LinkState state;
    EnqAutoStart d(state, {});
    const auto run = [&](std::string_view s) {
        return d.quietRun({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    };
    EXPECT_EQ(run("plain text"), 10u);
    EXPECT_EQ(run("ab\x05"), 2u);
    EXPECT_EQ(run("abc\x10"
                  "B"),
              3u);
    d.see(0x10);
    EXPECT_EQ(run("B"), 0u); // DLE 'B' would claim
}

// The host's '+' carries digit '1'; the engine acknowledges it and answers with its own '+' on
// digit '2', whose BS is 8 for baud index 9 and whose quote set adds nothing.
TEST(BplusParams, ExchangeEndsQuietlyWithTheHostsValues) {
    Rig rig;
    // The host: WS 1, WR 1, BS 8, CM 1, its quote set adds 1Fh, DR 2, DI 1.
    rig.send(Bytes{'+', 1, 1, 8, 1, 1, 0, 0x14, 0, 0xD4, 0x01, 0, 0, 0, 0, 2, 0, 1});
    Out o = rig.out();
    ASSERT_TRUE(o.acked('1'));
    ASSERT_EQ(o.bodies.size(), 1u);
    EXPECT_EQ(o.digits.back(), '2');
    EXPECT_EQ(o.bodies[0], (Bytes{'+', 1, 1, 8, 1, 1, 0, 0x14, 0, 0xD4, 0, 0, 0, 0, 0, 2, 0, 1}));
    // Every control byte of our '+' went quoted: no byte below 20h after the digit but
    // DLE and the ETX.
    for (std::size_t i = 3; i < o.raw.size() - 2; ++i)
        if (o.raw[i] < 0x20) {
            EXPECT_TRUE(o.raw[i] == 0x10 || o.raw[i] == 0x03) << i;
        }
    EXPECT_FALSE(rig.done());
    // Until our '+' is acknowledged the engine stays in activity state 411 and is not finished.
    EXPECT_EQ(rig.engine->activityState(), 411);
    rig.ack('2');
    EXPECT_TRUE(rig.done());
    EXPECT_TRUE(rig.engine->endedQuietly());
    // A finished exchange is quiet: no result and no report lines, so the controller keeps its
    // last result and does not beep.
    EXPECT_EQ(rig.engine->result(), Result::None);
    EXPECT_TRUE(rig.reporter.lines.empty());
    EXPECT_TRUE(rig.state.negotiated);
    EXPECT_EQ(rig.state.check, Check::Crc);
    EXPECT_EQ(rig.state.window, 2);
    EXPECT_EQ(rig.state.blockSize, 1024u);
    // The negotiated block size is 8 x 128 = 1024, and the resume setting is the host's DR of 2.
    EXPECT_EQ(rig.state.downloadResume, 2);
    EXPECT_TRUE(rig.state.quotes.quoted(0x1F));
    // Bytes after the acknowledgement belong to the terminal.
    const Bytes after{'h', 'i'};
    // After the end the engine takes no bytes, leaving them to the terminal.
    EXPECT_EQ(rig.engine->feed(after), 0u);
}

// Each row is a baud index and the block units offered in BS (body byte 3); the negotiated size is
// units x 128, e.g. index 2 gives 4 x 128 = 512, since the host's larger 8 does not win over ours.
TEST(BplusParams, BlockSizeOfferedBySpeed) {
    const std::pair<int, int> rows[] = {{0, 1}, {2, 4}, {6, 8}}; // 300, 1200, 9600 baud
    for (auto [baud, units] : rows) {
        Rig rig;
        rig.send(Bytes{'+', 1, 1, 8, 1}, baud);
        const Out o = rig.out();
        ASSERT_EQ(o.bodies.size(), 1u);
        EXPECT_EQ(o.bodies[0][3], units) << baud;
        rig.ack('2');
        EXPECT_EQ(rig.state.blockSize, static_cast<std::size_t>(units) * 128) << baud;
    }
}

// A packet that repeats the last good digit is acknowledged again but its data is written once,
// and the repeat does not count as an error.
TEST(BplusDownload, RepeatedDigitIsAcknowledgedAndWrittenOnce) {
    Rig rig;
    rig.negotiated();
    rig.send("TDBFILE.TXT");
    EXPECT_TRUE(rig.out().acked('1'));
    Bytes wire;
    encodePacket(wire, '2', bytesOf("Nhello"), Check::Crc, rig.state.quotes);
    rig.feed(wire);
    rig.feed(wire); // our acknowledgement was lost: the host sends it again
    const Out o = rig.out();
    EXPECT_EQ(o.count(Reader::Event::Ack), 2);
    EXPECT_TRUE(o.acked('2'));
    rig.send("TC");
    EXPECT_TRUE(rig.done());
    EXPECT_EQ(rig.engine->result(), Result::Complete);
    EXPECT_EQ(rig.memorySink.files["FILE.TXT"].data, bytesOf("hello"));
    EXPECT_EQ(rig.engine->progress().errorCount, 0u);
}

// After the T/D on '1' the engine expects '2': digits '5' and '6' each count an error, but it
// sends one NAK until a good packet comes.
TEST(BplusDownload, WrongDigitIsRefusedWithOneNak) {
    Rig rig;
    rig.negotiated();
    rig.send("TDBFILE.TXT");
    rig.out();
    rig.sendWithDigit(bytesOf("Nxx"), '5');
    rig.sendWithDigit(bytesOf("Nxx"), '6');
    const Out o = rig.out();
    EXPECT_EQ(o.count(Reader::Event::Nak), 1); // once between good packets
    EXPECT_EQ(rig.engine->progress().errorCount, 2u);
    EXPECT_TRUE(rig.reporter.sawStatus(XferStatus::BadBlockNumber));
    rig.send("Nok");
    rig.send("TC");
    EXPECT_EQ(rig.memorySink.files["FILE.TXT"].data, bytesOf("ok"));
}

// With resume allowed, the engine answers the T/D with a T/r packet "Tr<length> <crc> " in
// decimal, the CRC taken over the bytes already on disk, instead of acknowledging it.
TEST(BplusDownload, ExistingFileIsResumedWithLengthAndCrc) {
    TempDir dir;
    DownloadSink sink(dir.path(), false);
    UploadDirectory uploads(dir.path(), {});
    DiskHostFiles files(dir.path(), uploads);
    // Larger than one disk chunk: the check takes several steps.
    const Bytes all = randomData(3 * kDiskChunk + 100, 7);
    // Two full chunks and 50 bytes, so the CRC has to read across three disk chunks.
    const std::size_t have = 2 * kDiskChunk + 50;
    writeFile(dir / "BIG.BIN", std::string(all.begin(), all.begin() + static_cast<long>(have)));
    Rig rig;
    rig.sink = &sink;
    rig.files = &files;
    rig.negotiated();
    rig.send("TDBBIG.BIN");
    const Out o = rig.out();
    ASSERT_EQ(o.bodies.size(), 1u);
    const std::string tr(o.bodies[0].begin(), o.bodies[0].end());
    const Bytes head(all.begin(), all.begin() + static_cast<long>(have));
    EXPECT_EQ(tr, "Tr" + std::to_string(have) + " " + std::to_string(crcByHand(head)) + " ");
    EXPECT_FALSE(o.acked('1')); // the T/r answers the T/D
    EXPECT_TRUE(rig.reporter.sawStatus(XferStatus::Resuming));
    // Once the T/r is acknowledged the transfer counts the existing bytes as done, and the host
    // carries on from that offset.
    rig.ack(o.digits.back());
    EXPECT_EQ(rig.engine->progress().bytesDone, have);
    // The host sends the rest in 1024-byte blocks; std::min makes the last block shorter.
    for (std::size_t at = have; at < all.size(); at += 1024) {
        Bytes body;
        body.reserve(1025);
        body.push_back('N');
        body.insert(body.end(), all.begin() + static_cast<long>(at),
                    all.begin() + static_cast<long>(std::min(all.size(), at + 1024)));
        rig.send(body);
    }
    rig.send("TC");
    EXPECT_EQ(rig.engine->result(), Result::Complete);
    const std::string got = readFile(dir / "BIG.BIN");
    EXPECT_EQ(Bytes(got.begin(), got.end()), all);
}

TEST(BplusDownload, ResumeCheckRunsInBoundedSteps) {
    Rig rig;
    rig.negotiated();
    rig.memoryFiles.existing["OLD.BIN"] = randomData(10 * kDiskChunk, 3);
    Bytes wire;
    encodePacket(wire, '1', bytesOf("TDBOLD.BIN"), Check::Crc, rig.state.quotes);
    wire.erase(wire.begin(), wire.begin() + 2);
    // The engine is built here with default options and the packet already stripped of DLE 'B', so
    // the test controls feed and pump itself.
    rig.engine = std::make_unique<BplusEngine>(rig.link, rig.memorySink, rig.memoryFiles,
                                               rig.reporter, rig.state);
    // The whole packet is taken, then nothing more until the check is done.
    wire.push_back(0x05);
    EXPECT_EQ(rig.engine->feed(wire), wire.size() - 1);
    // feed itself reads nothing from the existing file; the reading happens in pump.
    EXPECT_EQ(rig.memoryFiles.existingReads, 0);
    int pumps = 0;
    // Offering one ENQ per pump until it is taken counts how many pumps the check needed; the test
    // expects at least ten and exactly eleven reads for a ten-chunk file.
    while (rig.engine->feed(Bytes{0x05}) == 0 && pumps < 100) {
        rig.engine->pump();
        ++pumps;
    }
    EXPECT_GE(pumps, 10); // one disk chunk per step
    EXPECT_EQ(rig.memoryFiles.existingReads, 11);
}

TEST(BplusDownload, ExistingFileIsOverwrittenWithoutResume) {
    Rig rig;
    rig.negotiated();
    // Resume setting 1 turns resume off: the existing file is never read, the T/D is acknowledged
    // at once and the new data replaces the old.
    rig.state.downloadResume = 1;
    rig.memoryFiles.existing["FILE.TXT"] = bytesOf("old contents");
    rig.send("TDBFILE.TXT");
    EXPECT_TRUE(rig.out().acked('1'));
    EXPECT_EQ(rig.memoryFiles.existingReads, 0);
    rig.send("Nnew");
    rig.send("TC");
    EXPECT_EQ(rig.memorySink.files["FILE.TXT"].data, bytesOf("new"));
}

// A failing write makes the engine send an FE packet; once the host acknowledges it the engine
// ends with WriteError, reporting message 1319 and never 1314.
TEST(BplusDownload, WriteFailureEndsWithWriteErrorNotComplete) {
    Rig rig;
    rig.negotiated();
    rig.send("TDBFILE.TXT");
    rig.out();
    rig.memorySink.failWrites = true;
    rig.send("Ndata");
    const Out o = rig.out();
    ASSERT_EQ(o.bodies.size(), 1u);
    EXPECT_EQ(o.bodies[0], bytesOf("FE"));
    rig.ack(o.digits.back());
    EXPECT_TRUE(rig.done());
    EXPECT_EQ(rig.engine->result(), Result::WriteError);
    EXPECT_TRUE(rig.reporter.saw(1319));
    EXPECT_FALSE(rig.reporter.saw(1314));
}

// Each row is a hostile name and the last name part the file must be saved as inside the down
// directory.
TEST(BplusDownload, HostileNameStaysInTheDownloadDirectory) {
    TempDir dir;
    writeFile(dir / "secret", "do not tell");
    const std::pair<const char*, const char*> rows[] = {{"..\\secret", "secret"},
                                                        {"../secret", "secret"},
                                                        {"/etc/passwd", "passwd"},
                                                        {"C:\\DOS\\..\\secret", "secret"}};
    for (auto [name, kept] : rows) {
        // The down directory is rebuilt for every row so an earlier row's file cannot satisfy a
        // later check.
        fs::remove_all(dir / "down");
        fs::create_directories(dir / "down");
        DownloadSink sink(dir / "down", false);
        UploadDirectory uploads(dir / "up", {});
        DiskHostFiles files(dir / "down", uploads);
        Rig rig;
        rig.sink = &sink;
        rig.files = &files;
        rig.negotiated(); // resume allowed: a file outside would be offered if it were seen
        rig.send(std::string("TDB") + name);
        const Out o = rig.out();
        // No T/r means the existing file outside the directory was not found for resuming.
        EXPECT_EQ(o.bodies.size(), 0u) << name; // no T/r
        EXPECT_TRUE(o.acked('1')) << name;
        rig.send("Nx");
        rig.send("TC");
        EXPECT_EQ(rig.engine->result(), Result::Complete);
        EXPECT_EQ(readFile(dir / "down" / kept), "x") << name;
    }
    EXPECT_EQ(readFile(dir / "secret"), "do not tell");
}

TEST(BplusDownload, HostFailureAndUnknownCommands) {
    Rig rig;
    rig.negotiated();
    rig.send("TDBFILE.TXT");
    // An F A packet from the host ends the download as RemoteAborted with message 1312.
    rig.send("FA");
    EXPECT_TRUE(rig.done());
    EXPECT_EQ(rig.engine->result(), Result::RemoteAborted);
    EXPECT_TRUE(rig.reporter.saw(1312));

    Rig other;
    other.negotiated();
    // An unknown T command is answered with an FN packet and, after its acknowledgement, ends as
    // UnknownPacket.
    other.send("TXBwhat");
    const Out o = other.out();
    ASSERT_EQ(o.bodies.size(), 1u);
    EXPECT_EQ(o.bodies[0], bytesOf("FN"));
    other.ack(o.digits.back());
    EXPECT_EQ(other.engine->result(), Result::UnknownPacket);
}

// A missing file and a refused one get the same answer: the T/U is acknowledged, then FM follows,
// and the end is NotFound with message 1329.
TEST(BplusUpload, MissingOrRefusedFileIsAnsweredWithFM) {
    for (bool refused : {false, true}) {
        Rig rig;
        rig.negotiated();
        if (refused) rig.memoryFiles.refused.insert("SECRET");
        rig.send("TUBSECRET");
        const Out o = rig.out();
        EXPECT_TRUE(o.acked('1'));
        ASSERT_EQ(o.bodies.size(), 1u);
        EXPECT_EQ(o.bodies[0], bytesOf("FM"));
        rig.ack(o.digits.back());
        EXPECT_TRUE(rig.done());
        EXPECT_EQ(rig.engine->result(), Result::NotFound);
        EXPECT_TRUE(rig.reporter.saw(1329));
    }
}

// 2500 bytes in 1024-byte blocks make three data packets; with a window of two only digits '2' and
// '3' go out before an acknowledgement.
TEST(BplusUpload, TwoOutstandingAndResendAfterNak) {
    Rig rig;
    rig.negotiated();
    const Bytes data = randomData(2500, 9);
    rig.memoryFiles.uploads["UP.BIN"] = data;
    rig.send("TUBUP.BIN");
    Out o = rig.out();
    ASSERT_EQ(o.bodies.size(), 2u); // the window: two packets
    // Index 0 is the acknowledgement of the T/U, so the packets start at index 1.
    EXPECT_EQ(o.digits[1], '2');
    EXPECT_EQ(o.digits[2], '3');
    // The host lost both: NAK, ENQ ENQ, and its answer names the packet before them.
    rig.feed({0x15});
    o = rig.out();
    EXPECT_EQ(o.count(Reader::Event::Enq), 2);
    EXPECT_TRUE(rig.reporter.sawStatus(XferStatus::NakReceived));
    rig.feed({0x10, '1', 0x10, '1'});
    o = rig.out();
    ASSERT_EQ(o.bodies.size(), 2u);
    EXPECT_EQ(o.digits[0], '2');
    EXPECT_EQ(o.digits[1], '3');
    // Acknowledging '3' covers '2' as well, freeing the window for the last block on '4' and the
    // T/C on '5'.
    rig.ack('3'); // both done at once
    o = rig.out();
    ASSERT_EQ(o.bodies.size(), 2u); // the last block and T/C
    EXPECT_EQ(o.bodies[1], bytesOf("TC"));
    rig.ack('5');
    EXPECT_TRUE(rig.done());
    EXPECT_EQ(rig.engine->result(), Result::Complete);
    EXPECT_EQ(rig.engine->progress().bytesDone, data.size());
    // The one error is the NAK; the resend itself adds none.
    EXPECT_EQ(rig.engine->progress().errorCount, 1u);
}

TEST(BplusUpload, ReadErrorSendsFE) {
    Rig rig;
    rig.negotiated();
    rig.memoryFiles.uploads["UP.BIN"] = randomData(10, 1);
    // A failing read makes the engine send FE, and the end after its acknowledgement is ReadError.
    rig.memoryFiles.failUploadReads = true;
    rig.send("TUBUP.BIN");
    const Out o = rig.out();
    ASSERT_EQ(o.bodies.size(), 1u);
    EXPECT_EQ(o.bodies[0], bytesOf("FE"));
    rig.ack(o.digits.back());
    EXPECT_EQ(rig.engine->result(), Result::ReadError);
}

TEST(BplusLink, SequenceSurvivesTheTerminalAndEnqResetsIt) {
    Rig rig;
    rig.send(Bytes{'+', 1, 1, 8, 1});
    rig.out();
    rig.ack('2');
    ASSERT_TRUE(rig.engine->endedQuietly());
    // The next command after the terminal ran: digit 3.
    // The next command after the terminal ran carries digit 3; a digit that is neither
    // the next nor a repeat is refused.
    rig.engine.reset();
    rig.sendWithDigit(bytesOf("TDBA.TXT"), '0');
    EXPECT_FALSE(rig.out().acked('0'));
    EXPECT_TRUE(rig.reporter.sawStatus(XferStatus::BadBlockNumber));
    rig.engine.reset();
    rig.send("TDBA.TXT");
    EXPECT_TRUE(rig.out().acked('3'));
    // ENQ starts over at 0.
    EnqAutoStart enq(rig.state, {});
    enq.see(0x05);
    EXPECT_EQ(rig.state.nextDigit(), '1');
}

TEST(BplusLink, TimeOutsCountErrorsUpToTheLimit) {
    Rig rig;
    rig.negotiated();
    rig.send("TDBFILE.TXT");
    rig.out();
    // The loop stops once the engine reaches the Finish phase, which the checks below show comes
    // after it has sent FA.
    for (int t = 0;
         t < 12 * static_cast<int>(kReadTicks) && rig.engine->phase() != BplusEngine::Phase::Finish;
         ++t) {
        rig.engine->tick();
        rig.engine->pump();
    }
    const Out o = rig.out();
    // Only the first timeout sends a NAK; the errors then go on past kErrorLimit, and passing it
    // makes the engine send FA.
    EXPECT_EQ(o.count(Reader::Event::Nak), 1);
    ASSERT_EQ(o.bodies.size(), 1u);
    EXPECT_EQ(o.bodies[0], bytesOf("FA"));
    EXPECT_EQ(rig.engine->progress().errorCount, kErrorLimit + 1);
    // Nobody answers the 'F': the next failed wait ends it.
    for (std::uint32_t t = 0; t <= kReadTicks && !rig.done(); ++t) {
        rig.engine->tick();
        rig.engine->pump();
    }
    EXPECT_TRUE(rig.done());
    EXPECT_EQ(rig.engine->result(), Result::TimedOut);
}

TEST(BplusLink, CancelSendsFAAndFourDlesWhenNobodyAnswers) {
    Rig rig;
    rig.negotiated();
    rig.send("TDBFILE.TXT");
    rig.out();
    // cancel does nothing on the wire until the next pump, which sends FA and reports Aborting.
    rig.engine->cancel();
    rig.engine->pump();
    const Out o = rig.out();
    ASSERT_EQ(o.bodies.size(), 1u);
    EXPECT_EQ(o.bodies[0], bytesOf("FA"));
    EXPECT_TRUE(rig.reporter.sawStatus(XferStatus::Aborting));
    Bytes tail;
    // The ticks are collected up to kFailTicks with no host answer, so the tail holds all the
    // engine sends while waiting for the FA to be acknowledged.
    for (std::uint32_t t = 0; t <= kFailTicks && !rig.done(); ++t) {
        rig.engine->tick();
        rig.engine->pump();
        const Bytes b = rig.link.take();
        tail.insert(tail.end(), b.begin(), b.end());
    }
    EXPECT_TRUE(rig.done());
    // Two ENQ ENQ resynchronisations went unanswered, then four DLEs.
    EXPECT_EQ(tail, (Bytes{0x05, 0x05, 0x05, 0x05, 0x10, 0x10, 0x10, 0x10}));
    EXPECT_EQ(rig.engine->result(), Result::UserAborted);
    EXPECT_TRUE(rig.reporter.saw(1316));
}

TEST(BplusUploadDecision, InsideTheDirectoryOrConfirmed) {
    TempDir dir;
    fs::create_directories(dir / "up" / "sub");
    writeFile(dir / "up" / "sub" / "a.txt", "a");
    writeFile(dir / "outside.txt", "o");
    fs::create_symlink(dir / "outside.txt", dir / "up" / "link.txt");
    std::vector<fs::path> asked;
    std::optional<bool> answer; // the user has not decided yet
    // The callback is asked only for paths outside the directory; nullopt means no decision yet
    // and gives Asking, false gives Refused and true gives Allowed.
    UploadDirectory d(dir / "up", [&](const fs::path& p) {
        asked.push_back(p);
        return answer;
    });
    using V = UploadDecision::Verdict;
    auto verdict = [&](std::string_view name) { return d.resolve(name).verdict; };
    // Backslashes in host names are read as separators, so "sub\a.txt" resolves to sub/a.txt
    // inside the directory without asking.
    EXPECT_EQ(d.resolve("sub\\a.txt").path, dir / "up" / "sub" / "a.txt");
    EXPECT_EQ(verdict("sub\\a.txt"), V::Allowed);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(verdict("..\\outside.txt"), V::Asking);
    answer = false;
    EXPECT_EQ(verdict("..\\outside.txt"), V::Refused);
    // A symlink inside the directory that points outside is judged by its target and goes to the
    // user like any outside path.
    EXPECT_EQ(verdict("link.txt"), V::Refused); // a link out of the directory is outside
    EXPECT_EQ(verdict(dir.path().string() + "/outside.txt"), V::Refused);
    // Four questions: the two "..\outside.txt" lookups, the link and the absolute path; names
    // inside never ask.
    EXPECT_EQ(asked.size(), 4u);
    answer = true;
    EXPECT_EQ(d.resolve("../outside.txt").path, dir / "outside.txt");
    EXPECT_EQ(verdict("../outside.txt"), V::Allowed);
    // An empty name is refused even while the user's answer is yes.
    EXPECT_EQ(verdict(""), V::Refused);
}

TEST(BplusUploadDecision, EngineWaitsForTheUserWithoutTimingOut) {
    Rig rig;
    rig.negotiated();
    rig.memoryFiles.uploads["ASK.BIN"] = randomData(100, 2);
    rig.memoryFiles.asking.insert("ASK.BIN");
    rig.send("TUBASK.BIN");
    EXPECT_TRUE(rig.out().acked('1'));
    // Twice the upload wait passes with the decision pending: the engine sends nothing and counts
    // no error, so a slow user does not time out the transfer.
    for (std::uint32_t t = 0; t < 2 * kUploadTicks; ++t) {
        rig.engine->tick();
        rig.engine->pump();
    }
    const Out waiting = rig.out();
    EXPECT_TRUE(waiting.events.empty());
    EXPECT_EQ(rig.engine->progress().errorCount, 0u);
    rig.memoryFiles.asking.clear(); // the user said yes
    // One pump after the decision sends the single data packet, 'N' plus 100 bytes, together with
    // the T/C.
    rig.engine->pump();
    const Out o = rig.out();
    ASSERT_EQ(o.bodies.size(), 2u);
    EXPECT_EQ(o.bodies[0].size(), 101u);
    EXPECT_EQ(o.bodies[1], bytesOf("TC"));
}

TEST(BplusUpload, LastPacketsSentAgainThenComplete) {
    Rig rig;
    rig.negotiated();
    rig.memoryFiles.uploads["UP.BIN"] = randomData(100, 4);
    rig.send("TUBUP.BIN");
    Out o = rig.out();
    ASSERT_EQ(o.bodies.size(), 2u); // the only block and T/C
    // The stray ETX followed by the host's DLE '1' DLE '1' makes the engine send the block and T/C
    // again; the repeat counts one error and the acknowledgement of '3' completes the upload.
    rig.feed({0x03});               // a stray ETX: the host lost them
    rig.feed({0x10, '1', 0x10, '1'});
    o = rig.out();
    ASSERT_EQ(o.bodies.size(), 2u);
    EXPECT_EQ(o.bodies[1], bytesOf("TC"));
    rig.ack('3');
    EXPECT_TRUE(rig.done());
    EXPECT_EQ(rig.engine->result(), Result::Complete);
    EXPECT_EQ(rig.engine->progress().errorCount, 1u);
}
