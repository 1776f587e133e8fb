// The ZModem sender as tables of {name, bytes in, bytes out, phase}, and the faults that
// matter: repositioning, resume, interruption, fallback, cancel and time-outs.
#include "transfer/zmodem/zmodem_sender.h"

#include "doubles.h"
#include "wire.h"

#include <gtest/gtest.h>

using namespace telvora::transfer;
using namespace telvora::transfer::zmodem;
using namespace telvora::test;
using namespace telvora::test::wire;

namespace {

// Builds n bytes where byte i is the low eight bits of i*131 + i/128: i=1 gives 131, i=2 gives 6,
// i=128 gives 129. Bytes 256 apart differ by 2, so a slice taken from the wrong offset does not
// match the expected frame.
Bytes data(std::size_t n) {
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
    return d;
}

// Copies n bytes starting at from. Nothing checks the bounds, so from + n must not exceed
// d.size().
Bytes slice(const Bytes& d, std::size_t from, std::size_t n) {
    return Bytes(d.begin() + static_cast<std::ptrdiff_t>(from),
                 d.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// Link, source and reporter are members that the sender is built over, so they must outlive it.
// Tests that reassign sender keep the same link and reporter.
struct SenderFixture : testing::Test {
    MemoryLink link;
    MemorySource source;
    RecordingReporter reporter;
    std::unique_ptr<Sender> sender;

    // The single pump lets the new sender emit its opening output, and take() discards it, so the
    // first exchange sees only the reply to its own input.
    void start(std::vector<MemoryFile> files, Options opts = {}) {
        source.files = std::move(files);
        sender = std::make_unique<Sender>(link, source, reporter, opts);
        sender->pump();
        link.take();
    }
    // Feeds everything (pumping between partial takes) and returns what went out.
    Bytes exchange(const Bytes& in) {
        // feed returns how many bytes it accepted, which can be fewer than offered, so the rest is
        // offered again after each pump. An empty input still gets exactly one pump. The 100-round
        // guard ends the loop if the sender keeps refusing bytes.
        std::size_t at = 0;
        for (int guard = 0; guard < 100; ++guard) {
            at += sender->feed({in.data() + at, in.size() - at});
            sender->pump();
            if (at == in.size() || sender->finished()) break;
        }
        return link.take();
    }
    // Rows run in order against one sender, and each row depends on the state left by the ones
    // before it. The phase is checked after every row.
    void runTable(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            EXPECT_EQ(show(exchange(r.in)), show(r.out)) << r.name;
            EXPECT_EQ(sender->phaseName(), r.phase) << r.name;
        }
    }
};

// A hex ZRINIT without CANFC32, so the sender answers with 16-bit CRC binary frames, which B16
// describes.
const Bytes kInit16 = hexFlags(FrameType::ZRINIT, CANFDX | CANOVIO);
constexpr auto B16 = HeaderForm::Bin16;

} // namespace

// The sender is built without start() so that the first row, with empty input, can see the initial
// ZRQINIT. The mode 01234 is an octal literal, and the ZFILE subpacket carries it as the text
// 1234.
TEST_F(SenderFixture, BatchOfTwoSmallFiles) {
    source.files = {{"Notes.TXT", bytesOf("hi"), 01234}, {"empty", {}, 0}};
    sender = std::make_unique<Sender>(link, source, reporter);
    runTable({
        {"greets with ZRQINIT", {}, hex(FrameType::ZRQINIT), "ZSendHeader"},
        {"ZRINIT brings ZFILE: lower-case name, length, octal time; resume flag", kInit16,
         bin(Header::flags(FrameType::ZFILE, ZCRECOV), B16) + sub(lit("notes.txt\0"
                                                                      "2 1234\0"),
                                                                  FrameEnd::ZCRCW, B16),
         "ZSendHeader"},
        {"ZRPOS 0 starts the data; a short file ends at once with ZCRCW", hex(FrameType::ZRPOS, 0),
         bin(FrameType::ZDATA, 0, B16) + sub("hi", FrameEnd::ZCRCW, B16), "ZSendHeader"},
        {"the ZACK brings ZEOF at the end", hex(FrameType::ZACK, 2), hex(FrameType::ZEOF, 2),
         "ZSendHeader"},
        {"ZRINIT after ZEOF: the next file", kInit16,
         bin(Header::flags(FrameType::ZFILE, ZCRECOV), B16) + sub(lit("empty\0"
                                                                      "0\0"),
                                                                  FrameEnd::ZCRCW, B16),
         "ZSendHeader"},
        {"an empty file is one empty subpacket", hex(FrameType::ZRPOS, 0),
         bin(FrameType::ZDATA, 0, B16) + sub("", FrameEnd::ZCRCW, B16), "ZSendHeader"},
        {"its ZEOF", hex(FrameType::ZACK, 0), hex(FrameType::ZEOF, 0), "ZSendHeader"},
        {"no file left: ZFIN", kInit16, hex(FrameType::ZFIN), "ZSendHeader"},
        {"the receiver's ZFIN is answered with OO", hex(FrameType::ZFIN), lit("OO"), "Done"},
    });
    // The source is closed after the batch, and the reporter keeps each name as given
    // ("Notes.TXT"), while the ZFILE sent the name in lower case.
    EXPECT_TRUE(sender->finished());
    EXPECT_EQ(sender->result(), Result::Complete);
    EXPECT_FALSE(source.isOpen);
    ASSERT_EQ(reporter.lines.size(), 2u);
    EXPECT_EQ(reporter.lines[0], std::make_pair(1314, std::string("Notes.TXT")));
    EXPECT_EQ(reporter.lines[1], std::make_pair(1314, std::string("empty")));
}

// The expected frames are built separately with an Escaper set to escape control bytes and with
// 32-bit CRC headers. The sender's output must match them byte for byte.
TEST_F(SenderFixture, UsesCrc32AndEscapesControlsWhenTheReceiverAsks) {
    start({{"a", bytesOf("\x01"), 0}});
    Escaper esc;
    esc.setEscapeControls(true);
    Bytes zfile, dataFrame;
    appendBinHeader(zfile, Header::flags(FrameType::ZFILE, ZCRECOV), HeaderForm::Bin32, esc);
    appendSubpacket(zfile,
                    lit("a\0"
                        "1\0"),
                    FrameEnd::ZCRCW, HeaderForm::Bin32, esc);
    appendBinHeader(dataFrame, Header::at(FrameType::ZDATA, 0), HeaderForm::Bin32, esc);
    appendSubpacket(dataFrame, lit("\x01"), FrameEnd::ZCRCW, HeaderForm::Bin32, esc);
    runTable({
        {"ZRINIT with CANFC32 and ESCCTL", hexFlags(FrameType::ZRINIT, CANFC32 | ESCCTL | 3), zfile,
         "ZSendHeader"},
        {"data escaped", hex(FrameType::ZRPOS, 0), dataFrame, "ZSendHeader"},
    });
    // ZMODEM escapes a byte by sending ZDLE and then the byte XOR 0x40, so the file's 0x01 must
    // appear as ZDLE 'A'.
    const Bytes escapedSoh{ZDLE, 'A'};
    EXPECT_NE(std::search(dataFrame.begin(), dataFrame.end(), escapedSoh.begin(), escapedSoh.end()),
              dataFrame.end());
}

// With the default 1024-byte subpackets, 3000 bytes split into 1024 + 1024 + 952. From 1500 they
// split into 1024, then 3000 - 2524 = 476.
TEST_F(SenderFixture, RepositionSetsTheByteCountSoZeofCarriesTheTrueEnd) {
    const Bytes file = data(3000);
    start({{"f", file, 0}});
    exchange(kInit16);
    runTable({
        {"from 0: two full subpackets and the rest", hex(FrameType::ZRPOS, 0),
         bin(FrameType::ZDATA, 0, B16) + sub(slice(file, 0, 1024), FrameEnd::ZCRCG, B16) +
             sub(slice(file, 1024, 1024), FrameEnd::ZCRCG, B16) +
             sub(slice(file, 2048, 952), FrameEnd::ZCRCW, B16),
         "ZSendHeader"},
        {"the receiver lost data: again from 1500", hex(FrameType::ZRPOS, 1500),
         bin(FrameType::ZDATA, 1500, B16) + sub(slice(file, 1500, 1024), FrameEnd::ZCRCG, B16) +
             sub(slice(file, 2524, 476), FrameEnd::ZCRCW, B16),
         "ZSendHeader"},
        {"ZEOF at 3000, not beyond", hex(FrameType::ZACK, 3000), hex(FrameType::ZEOF, 3000),
         "ZSendHeader"},
    });
    // Only the ZRPOS 1500, which moves backwards mid-file, counts as an error; the first ZRPOS 0
    // does not.
    EXPECT_EQ(sender->progress().errorCount, 1u);
    EXPECT_TRUE(reporter.sawStatus(XferStatus::Reposition));
}

// A first ZRPOS at 1200 is a resume and not an error, so 1500 - 1200 = 300 bytes go out in a
// single ZCRCW subpacket.
TEST_F(SenderFixture, ResumeFromTheReceiversLength) {
    const Bytes file = data(1500);
    start({{"f", file, 0}});
    exchange(kInit16);
    runTable({
        {"the receiver has 1200 bytes", hex(FrameType::ZRPOS, 1200),
         bin(FrameType::ZDATA, 1200, B16) + sub(slice(file, 1200, 300), FrameEnd::ZCRCW, B16),
         "ZSendHeader"},
        {"ZEOF at the full length", hex(FrameType::ZACK, 1500), hex(FrameType::ZEOF, 1500),
         "ZSendHeader"},
    });
    EXPECT_EQ(sender->progress().resumeOffset, 1200u);
    EXPECT_EQ(sender->progress().errorCount, 0u);
}

TEST_F(SenderFixture, AHeaderMidStreamIsAnsweredOnceTheFrameIsClosedWithZcrcw) {
    const Bytes file = data(5000);
    start({{"f", file, 0}});
    exchange(kInit16);
    // The limit keeps output from draining, so the sender is caught mid-frame in ZSendData.
    link.limit = 100; // the line takes little: the stream is still going
    sender->feed(hex(FrameType::ZRPOS, 0));
    sender->pump();
    EXPECT_EQ(sender->phaseName(), "ZSendData");
    const Bytes zrpos = hex(FrameType::ZRPOS, 1024);
    // "xx" is taken as line noise. Of the hex header, the last three bytes are not consumed yet,
    // so feed reports 2 + size - 3.
    EXPECT_EQ(sender->feed(lit("xx") + zrpos), 2 + zrpos.size() - 3) << "CR LF XON wait";
    EXPECT_EQ(sender->phaseName(), "ZSendData") << "held until the frame is closed";
    // With the line open, the in-flight subpacket for 1024..2048 is closed with ZCRCW before ZDATA
    // restarts at 1024. Only the tail is compared, because how much went out under the limit is
    // not fixed.
    link.limit = SIZE_MAX;
    sender->pump();
    const Bytes sent = link.take();
    const Bytes closeThenRestart = sub(slice(file, 1024, 1024), FrameEnd::ZCRCW, B16) +
                                   bin(FrameType::ZDATA, 1024, B16) +
                                   sub(slice(file, 1024, 1024), FrameEnd::ZCRCG, B16) +
                                   sub(slice(file, 2048, 1024), FrameEnd::ZCRCG, B16) +
                                   sub(slice(file, 3072, 1024), FrameEnd::ZCRCG, B16) +
                                   sub(slice(file, 4096, 904), FrameEnd::ZCRCW, B16);
    ASSERT_GE(sent.size(), closeThenRestart.size());
    EXPECT_EQ(
        show(Bytes(sent.end() - static_cast<std::ptrdiff_t>(closeThenRestart.size()), sent.end())),
        show(closeThenRestart));
}

TEST_F(SenderFixture, RepeatedZrposMidStreamDoesNotRestartTheStreamAgain) {
    // Receivers repeat their ZRPOS while stale data still reaches them; answering each
    // one would restart the stream over and over.
    const Bytes file = data(50000);
    start({{"f", file, 0}});
    exchange(kInit16);
    link.limit = 100;
    sender->feed(hex(FrameType::ZRPOS, 0));
    sender->pump();
    const Bytes zrpos = hex(FrameType::ZRPOS, 1024);
    sender->feed(zrpos);
    // A limit of 3000 is room enough to close the frame and start the restarted stream, but not to
    // finish 50000 bytes, so the sender stays in ZSendData.
    link.limit = 3000;
    sender->pump(); // closes the frame, answers with ZDATA at 1024, streams on
    link.take();
    EXPECT_EQ(sender->phaseName(), "ZSendData");
    // Both copies are consumed in full but ignored, which is why no second ZDATA at 1024 may
    // appear and errorCount stays at 1.
    EXPECT_EQ(sender->feed(zrpos + zrpos), 2 * zrpos.size()) << "both taken, both dropped";
    link.limit = SIZE_MAX;
    sender->pump();
    const Bytes rest = link.take();
    const Bytes restart = bin(FrameType::ZDATA, 1024, B16);
    EXPECT_EQ(std::search(rest.begin(), rest.end(), restart.begin(), restart.end()), rest.end());
    EXPECT_EQ(sender->progress().errorCount, 1u);
}

TEST_F(SenderFixture, PeerCancelMidStreamActsEvenWhenTheLineIsFull) {
    start({{"f", data(50000), 0}});
    exchange(kInit16);
    link.limit = 100;
    sender->feed(hex(FrameType::ZRPOS, 0));
    sender->pump();
    // With a limit of 0 nothing more can leave, so the cancel must take effect on feed alone.
    link.limit = 0; // the other side reads nothing any more
    sender->feed(lit("\x18\x18\x18\x18\x18\x18\x18\x18"));
    // The result is set by feed itself, before any pump.
    EXPECT_EQ(sender->result(), Result::RemoteAborted);
    // Only ticks run here, with no pump and no line room, yet the sender must finish, so pending
    // output is given up after a while instead of holding the engine open.
    for (int t = 0; t < 5 * 18; ++t)
        sender->tick();
    EXPECT_TRUE(sender->finished()) << "the last bytes do not wait for ever";
}

TEST_F(SenderFixture, SkipNakAndDuplicateInit) {
    start({{"one", bytesOf("1"), 0}, {"two", bytesOf("2"), 0}});
    const Bytes zfileOne =
        bin(Header::flags(FrameType::ZFILE, ZCRECOV), B16) + sub(lit("one\0"
                                                                     "1\0"),
                                                                 FrameEnd::ZCRCW, B16);
    // Rows cover a duplicate ZRINIT, which gets no output; ZNAK, which resends the same ZFILE;
    // ZSKIP, which moves on to the next file; and a malformed hex header, which is answered with
    // ZNAK.
    runTable({
        {"ZRINIT", kInit16, zfileOne, "ZSendHeader"},
        {"a second ZRINIT right away is the echo of our ZRQINIT", kInit16, {}, "ZSendHeader"},
        {"ZNAK: the ZFILE again", hex(FrameType::ZNAK), zfileOne, "ZSendHeader"},
        {"ZSKIP: the next file", hex(FrameType::ZSKIP),
         bin(Header::flags(FrameType::ZFILE, ZCRECOV), B16) + sub(lit("two\0"
                                                                      "1\0"),
                                                                  FrameEnd::ZCRCW, B16),
         "ZSendHeader"},
        {"a bad header is answered with ZNAK",
         lit("**\x18"
             "B0100000003DEAD"),
         hex(FrameType::ZNAK), "ZSendHeader"},
    });
    EXPECT_TRUE(reporter.saw(1325)); // "Remote Skipped File"
}

TEST_F(SenderFixture, ReadErrorEndsTheFileWithZferr) {
    const Bytes file = data(3000);
    start({{"f", file, 0}});
    // The read at offset 1024 fails, so only the first 1024-byte subpacket carries data.
    source.failReadAt = 1024;
    exchange(kInit16);
    // An empty ZCRCW subpacket closes the frame. The receiver's ZACK at 1024 then gets ZFERR
    // instead of ZEOF.
    runTable({
        {"the second read fails: an empty ZCRCW subpacket", hex(FrameType::ZRPOS, 0),
         bin(FrameType::ZDATA, 0, B16) + sub(slice(file, 0, 1024), FrameEnd::ZCRCG, B16) +
             sub("", FrameEnd::ZCRCW, B16),
         "ZSendHeader"},
        {"the ZACK gets ZFERR", hex(FrameType::ZACK, 1024), hex(FrameType::ZFERR), "ZSendHeader"},
    });
    EXPECT_EQ(sender->result(), Result::ReadError);
}

// A ZFERR from the receiver is answered with ZFIN, and the closing ZFIN with "OO". The result
// records the abort even though the session ends normally.
TEST_F(SenderFixture, RemoteAbortGetsZfinThenEnds) {
    start({{"f", data(10), 0}});
    exchange(kInit16);
    runTable({
        {"ZFERR", hex(FrameType::ZFERR), hex(FrameType::ZFIN), "ZSendHeader"},
        {"ZFIN", hex(FrameType::ZFIN), lit("OO"), "Done"},
    });
    EXPECT_EQ(sender->result(), Result::RemoteAborted);
}

TEST_F(SenderFixture, ReceiverSpeakingYmodemMeansFallback) {
    start({{"f", data(10), 0}});
    const Bytes c = lit("C");
    // Returning 0 leaves the 'C' unread, so the caller can hand the same bytes to the YModem
    // engine.
    EXPECT_EQ(sender->feed(c), 0u) << "the 'C' is left for the YModem engine";
    EXPECT_TRUE(sender->finished());
    EXPECT_EQ(sender->fallback(), Fallback::ToYmodem);
    // Fallback is decided before any file is opened, so the source's cursor has not moved.
    EXPECT_EQ(source.next, 0u) << "no file was opened";
}

TEST_F(SenderFixture, Cancels) {
    struct Case {
        const char* name;
        Bytes in;
        bool user;
        Result result;
    } cases[] = {
        {"user cancel", {}, true, Result::UserAborted},
        {"six CANs from the receiver", lit("\x18\x18\x18\x18\x18\x18"), false,
         Result::RemoteAborted},
    };
    // start() rebuilds the sender, replaces the file list and clears the link, so each case begins
    // fresh. In the user case, the empty exchange only pumps and collects the cancel sequence that
    // cancel() queued.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({{"f", data(10), 0}});
        exchange(kInit16);
        if (c.user) sender->cancel();
        const Bytes out = exchange(c.in);
        EXPECT_TRUE(sender->finished());
        EXPECT_EQ(sender->result(), c.result);
        EXPECT_EQ(out, cancel());
        EXPECT_FALSE(source.isOpen);
    }
}

TEST_F(SenderFixture, ThreeUnansweredZrqinitsTimeOut) {
    start({{"f", data(10), 0}});
    int zrqinits = 0;
    // start() already discarded the first ZRQINIT, so the three counted are resends triggered by
    // ticks. 4 * 180 ticks only bounds the loop, which stops as soon as the sender finishes.
    for (int t = 0; t < 4 * 180 && !sender->finished(); ++t) {
        sender->tick();
        sender->pump();
        if (link.take() == hex(FrameType::ZRQINIT)) ++zrqinits;
    }
    EXPECT_EQ(zrqinits, 3);
    EXPECT_EQ(sender->result(), Result::TimedOut);
}

// Each baud rate gets its own link, source and reporter. The ZRINIT and ZRPOS are fed without a
// pump between them, and a single pump then starts the data.
TEST(SenderOptions, SubpacketSizeFollowsTheLineSpeed) {
    for (auto [baud, size] : {std::pair{2400u, 256u}, {9600u, 1024u}}) {
        MemoryLink link;
        MemorySource source({{"f", data(2000), 0}});
        RecordingReporter rep;
        Options o;
        o.baud = baud;
        Sender s(link, source, rep, o);
        s.feed(kInit16);
        s.feed(hex(FrameType::ZRPOS, 0));
        s.pump();
        // The second read is checked: at 2400 baud it must be 256 bytes and at 9600 baud 1024
        // bytes. If fewer than two reads happened, 0 fails the check.
        EXPECT_EQ(source.reads.size() >= 2 ? source.reads[1] : 0, size) << baud;
    }
}

TEST_F(SenderFixture, RepositionsWithoutProgressEndAtTheErrorCeiling) {
    start({{"f", data(3000), 0}});
    exchange(kInit16);
    exchange(hex(FrameType::ZRPOS, 0));
    // The receiver asks for 0 again and again (a repeat within a second is the same
    // request and not counted); moving on to 1024 once starts the count again.
    auto askAgain = [&](std::uint32_t at) {
        // Waiting a second of ticks makes each ZRPOS a new request rather than a repeat of the
        // last one.
        for (int t = 0; t < kTicksPerSecond; ++t)
            sender->tick();
        return exchange(hex(FrameType::ZRPOS, at));
    };
    // Trace with K = kErrorCeiling: K repeats at 0 are counted but tolerated. The move to 1024
    // counts one more and restarts the run, and K - 1 repeats at 1024 bring that run to K without
    // ending. The next repeat ends the transfer, for 2K + 1 errors in all.
    for (std::uint32_t i = 0; i < kErrorCeiling; ++i)
        askAgain(0);
    askAgain(1024);
    for (std::uint32_t i = 0; i + 1 < kErrorCeiling; ++i)
        askAgain(1024);
    EXPECT_FALSE(sender->finished());
    EXPECT_EQ(askAgain(1024), cancel());
    EXPECT_EQ(sender->result(), Result::ErrorCount);
    EXPECT_EQ(sender->progress().errorCount, 2 * kErrorCeiling + 1);
}

// A file whose data would need a position of 4 GiB or more: refused before its ZFILE
// when its length says so, and stopped before the subpacket that would cross otherwise.
TEST_F(SenderFixture, PositionsPastFourGibibytesEndTheTransfer) {
    // Reads give 'z' up to a chosen end; the length is announced or not.
    struct BigSource : FileSource {
        // size is the announced length, or none. end is where the data stops. reads logs the
        // offset of each read.
        std::optional<std::uint64_t> size;
        std::uint64_t end = 0;
        std::vector<std::uint64_t> reads;
        bool opened = false;
        // Yields one file on the first call and End on every later call.
        Open openNext(FileInfo& info) override {
            if (opened) return Open::End;
            opened = true;
            info = {"big.iso", size, 0, 0};
            return Open::Opened;
        }
        std::optional<std::size_t> read(std::uint64_t offset,
                                        std::span<std::uint8_t> buf) override {
            reads.push_back(offset);
            const std::size_t n =
                offset >= end ? 0 : std::min<std::uint64_t>(buf.size(), end - offset);
            std::fill_n(buf.begin(), n, std::uint8_t{'z'});
            return n;
        }
        void close() override {}
    };
    // near lies 255 bytes below kLastPosition, so the bytes left up to that position fit one short
    // subpacket.
    const auto near = static_cast<std::uint32_t>(kLastPosition - 255);
    struct Case {
        const char* name;
        std::optional<std::uint64_t> size;
        std::uint64_t end;
        Bytes afterZrpos;
        Result result;
    } cases[] = {
        {"a length of 4 GiB - 1 fits", kLastPosition, kLastPosition,
         bin(FrameType::ZDATA, near, B16) + sub(Bytes(255, 'z'), FrameEnd::ZCRCW, B16),
         Result::None},
        {"no length, more data than fits", std::nullopt, kLastPosition + 2000,
         bin(FrameType::ZDATA, near, B16) + cancel(), Result::ReadError},
    };
    // In the first case the data ends exactly at kLastPosition, so a 255-byte ZCRCW subpacket is
    // sent and the transfer goes on with no result. In the second case no length is announced and
    // the next subpacket would cross, so after the ZDATA header the sender cancels with ReadError.
    for (const Case& c : cases) {
        BigSource big;
        big.size = c.size;
        big.end = c.end;
        // Clears output left over from the previous case before a new sender is built over the
        // same link and reporter.
        link.take();
        sender = std::make_unique<Sender>(link, big, reporter);
        sender->pump();
        link.take();
        exchange(kInit16);
        EXPECT_EQ(show(exchange(hex(FrameType::ZRPOS, near))), show(c.afterZrpos)) << c.name;
        EXPECT_EQ(sender->result(), c.result) << c.name;
    }

    // An announced length of kLastPosition + 1 is refused when ZRINIT arrives, before any ZFILE or
    // read. The reporter's last line says why.
    BigSource big;
    big.size = kLastPosition + 1;
    sender = std::make_unique<Sender>(link, big, reporter);
    sender->pump();
    link.take();
    EXPECT_EQ(exchange(kInit16), cancel()) << "no ZFILE for a file of 4 GiB";
    EXPECT_EQ(sender->result(), Result::ReadError);
    EXPECT_NE(reporter.lines.back().second.find("4 GiB"), std::string::npos);
    EXPECT_TRUE(big.reads.empty());
}
