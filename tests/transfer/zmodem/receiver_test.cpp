// The ZModem receiver as a table of {name, bytes in, bytes out, phase}, the same session
// split at every offset, and the faults that matter: bad data and repositioning, the
// attention string, resume and its limits, skip, write errors, cancel, time-outs.
#include "transfer/zmodem/zmodem_receiver.h"

#include "doubles.h"
#include "wire.h"

#include <gtest/gtest.h>

using namespace telvora::transfer;
using namespace telvora::transfer::zmodem;
using namespace telvora::test;
using namespace telvora::test::wire;

namespace {

// The file info is the name, a NUL, then "10 144" and a NUL. The literal is split after each \0 so
// the next digit is not read as part of an octal escape; OneFileSession checks the time 144 as
// 0144.
const Bytes kZfile = bin(Header::flags(FrameType::ZFILE, 0)) + sub(lit("hello.txt\0"
                                                                       "10 144\0"),
                                                                   FrameEnd::ZCRCW);

// A whole session of one file, as a sender writes it, row by row.
std::vector<Row> sessionRows() {
    // Each row gives the bytes fed, what the receiver must write in reply, and its phase
    // afterwards. ZCRCG takes bytes 0 to 4 silently, ZCRCQ brings the position to 7 and is
    // acknowledged there, and ZEOF at 10 matches the total received, so the file closes.
    return {
        {"greets with ZRINIT", {}, zrinit(), "ZRecvHeader"},
        {"a ZRQINIT is answered again", lit("rz\r") + hex(FrameType::ZRQINIT), zrinit(),
         "ZRecvHeader"},
        {"ZFILE waits for its subpacket", bin(Header::flags(FrameType::ZFILE, 0)), {}, "ZRecvData"},
        {"the file info opens the file from 0",
         sub(lit("hello.txt\0"
                 "10 144\0"),
             FrameEnd::ZCRCW),
         hex(FrameType::ZRPOS, 0), "ZRecvHeader"},
        {"ZDATA and a ZCRCG subpacket",
         bin(FrameType::ZDATA, 0) + sub("01234", FrameEnd::ZCRCG),
         {},
         "ZRecvData"},
        {"ZCRCQ is acknowledged", sub("56", FrameEnd::ZCRCQ), hex(FrameType::ZACK, 7), "ZRecvData"},
        {"ZCRCE ends the frame", sub("789", FrameEnd::ZCRCE), {}, "ZRecvHeader"},
        {"ZEOF at the end closes the file", hex(FrameType::ZEOF, 10), zrinit(), "ZRecvHeader"},
        {"ZFIN is answered", hex(FrameType::ZFIN), hex(FrameType::ZFIN), "ZRecvHeader"},
        {"OO ends", lit("OO"), {}, "Done"},
    };
}

struct ReceiverFixture : testing::Test {
    MemoryLink link;
    MemorySink sink;
    RecordingReporter reporter;
    std::unique_ptr<Receiver> receiver;

    // The greeting ZRINIT from the first pump is discarded, so later exchanges see only replies.
    void start(Options opts = {}) {
        receiver = std::make_unique<Receiver>(link, sink, reporter, opts);
        receiver->pump();
        link.take();
    }
    Bytes exchange(const Bytes& in) {
        // Everything fed must be consumed unless the receiver has already finished.
        std::size_t at = receiver->feed(in);
        receiver->pump();
        EXPECT_TRUE(at == in.size() || receiver->finished());
        return link.take();
    }
    void runTable(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            // Compared through show so that a mismatch prints readable bytes.
            EXPECT_EQ(show(exchange(r.in)), show(r.out)) << r.name;
            EXPECT_EQ(receiver->phaseName(), r.phase) << r.name;
        }
    }
    // After this the receiver has opened hello.txt at 0 and waits for a header.
    void openHello() {
        start();
        exchange(kZfile);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // Each tick is followed by a pump, so output due at that tick is written before the
            // next one.
            receiver->tick();
            receiver->pump();
        }
    }
};

} // namespace

TEST_F(ReceiverFixture, OneFileSession) {
    // Built without start, so the first row sees the greeting ZRINIT.
    receiver = std::make_unique<Receiver>(link, sink, reporter);
    runTable(sessionRows());
    EXPECT_EQ(sink.files["hello.txt"].data, bytesOf("0123456789"));
    EXPECT_EQ(sink.files["hello.txt"].mtime, 0144);
    EXPECT_EQ(receiver->result(), Result::Complete);
    EXPECT_TRUE(reporter.saw(1314));
}

TEST(ReceiverSplit, SessionSplitAtEveryOffset) {
    Bytes all, expectedOut;
    for (const Row& r : sessionRows()) {
        all = all + r.in;
        expectedOut = expectedOut + r.out;
    }
    // Every cut point from 0 to the whole length, both ends included; the output and the file must
    // match the unsplit session, so parser state has to survive a cut anywhere, even inside a
    // header or a CRC.
    for (std::size_t k = 0; k <= all.size(); ++k) {
        MemoryLink link;
        MemorySink sink;
        RecordingReporter rep;
        Receiver r(link, sink, rep);
        // The first pump writes the greeting, which expectedOut holds as the first row's output.
        r.pump();
        EXPECT_EQ(r.feed({all.data(), k}), k);
        r.pump();
        EXPECT_EQ(r.feed({all.data() + k, all.size() - k}), all.size() - k);
        r.pump();
        ASSERT_TRUE(r.finished()) << "split at " << k;
        EXPECT_EQ(link.sent, expectedOut) << "split at " << k;
        EXPECT_EQ(sink.files["hello.txt"].data, bytesOf("0123456789")) << "split at " << k;
    }
}

TEST_F(ReceiverFixture, BadDataIsAskedForAgainFromTheLastGoodByte) {
    openHello();
    Bytes damaged = sub("56789", FrameEnd::ZCRCE);
    // Flips a bit near the start of the subpacket, so its CRC check fails after bytes 0 to 4 were
    // kept.
    damaged[1] ^= 0x01;
    runTable({
        {"good", bin(FrameType::ZDATA, 0) + sub("01234", FrameEnd::ZCRCG), {}, "ZRecvData"},
        {"CRC error: ZRPOS at 5", damaged, hex(FrameType::ZRPOS, 5), "ZRecvHeader"},
        {"the rest of the stream is hunted through",
         sub("abc", FrameEnd::ZCRCG),
         {},
         "ZRecvHeader"},
        {"data from elsewhere is refused", bin(FrameType::ZDATA, 3) + sub("34567", FrameEnd::ZCRCE),
         hex(FrameType::ZRPOS, 5), "ZRecvHeader"},
        {"the resend", bin(FrameType::ZDATA, 5) + sub("56789", FrameEnd::ZCRCE), {}, "ZRecvHeader"},
        {"ZEOF", hex(FrameType::ZEOF, 10), zrinit(), "ZRecvHeader"},
    });
    EXPECT_EQ(sink.files["hello.txt"].data, bytesOf("0123456789"));
    // One for the CRC failure and one for the ZDATA at 3 that did not match position 5.
    EXPECT_EQ(receiver->progress().errorCount, 2u);
}

TEST_F(ReceiverFixture, ZeofBeforeTheEndAsksForTheRest) {
    openHello();
    exchange(bin(FrameType::ZDATA, 0) + sub("0123", FrameEnd::ZCRCE));
    // Only 4 of the announced 10 bytes arrived, so the ZEOF at 10 is answered with a ZRPOS asking
    // for data from 4.
    EXPECT_EQ(exchange(hex(FrameType::ZEOF, 10)), hex(FrameType::ZRPOS, 4));
}

TEST_F(ReceiverFixture, AttentionStringWithPauseGoesOutBeforeTheZrpos) {
    start();
    // "\xfe" and "b" are separate literals so that the hex escape does not swallow the b.
    const Bytes zsinit = bin(Header::flags(FrameType::ZSINIT, 0)) + sub(lit("a\xfe"
                                                                            "b\0"),
                                                                        FrameEnd::ZCRCW);
    EXPECT_EQ(exchange(zsinit), hex(FrameType::ZACK, 0));
    EXPECT_EQ(receiver->attention(), "a\xfe"
                                     "b");
    exchange(kZfile);
    Bytes damaged = bin(FrameType::ZDATA, 0) + sub("01234", FrameEnd::ZCRCE);
    // Flips a byte near the end of the subpacket so it fails its check.
    damaged[damaged.size() - 3] ^= 0x20;
    // Only the part before the pause byte goes out at once; the string is sent before the ZRPOS.
    EXPECT_EQ(exchange(damaged), lit("a"));
    EXPECT_EQ(receiver->phaseName(), "ZAttention");
    // While the string is going out the receiver accepts no input and returns 0.
    EXPECT_EQ(receiver->feed(lit("zz")), 0u) << "input waits while the string goes out";
    ticks(17);
    EXPECT_TRUE(link.take().empty()) << "a pause of 18 ticks";
    ticks(1);
    EXPECT_EQ(link.take(), lit("b") + hex(FrameType::ZRPOS, 0));
    EXPECT_EQ(receiver->phaseName(), "ZRecvHeader");
}

TEST_F(ReceiverFixture, AttentionStringWithBreakAndLengthBound) {
    std::vector<bool> breaks;
    Options o;
    o.lineBreak = [&](bool on) { breaks.push_back(on); };
    start(o);
    // The break byte followed by 60 x's, longer than the receiver keeps.
    const std::string longAttn = "\xfd" + std::string(60, 'x');
    exchange(bin(Header::flags(FrameType::ZSINIT, 0)) + sub(longAttn, FrameEnd::ZCRCW));
    EXPECT_EQ(receiver->attention().size(), kMaxAttention);
    exchange(kZfile);
    Bytes damaged = bin(FrameType::ZDATA, 0) + sub("01234", FrameEnd::ZCRCE);
    damaged[damaged.size() - 3] ^= 0x20;
    EXPECT_TRUE(exchange(damaged).empty());
    EXPECT_EQ(breaks, std::vector<bool>{true});
    ticks(5);
    EXPECT_EQ(breaks, (std::vector<bool>{true, false}));
    // The kept string is the break byte and 46 x's; once the break ends within the five ticks, the
    // x's and then the ZRPOS go out.
    EXPECT_EQ(link.take(), Bytes(46, 'x') + hex(FrameType::ZRPOS, 0));
}

TEST_F(ReceiverFixture, SinkOutcomes) {
    struct Case {
        const char* name;
        // For a file already in the sink before the offer; an empty name means there is none.
        MemoryFile existing; // name empty: none
        Bytes reply;
        std::uint32_t from; // where the data starts after the reply
        Result result;
        Bytes finalData; // after the file is sent from where the receiver asked
    } cases[] = {
        {"new file", {}, hex(FrameType::ZRPOS, 0), 0, Result::Complete, bytesOf("0123456789")},
        {"partial copy with the same time resumes",
         {"hello.txt", bytesOf("0123"), 0144},
         hex(FrameType::ZRPOS, 4),
         4,
         Result::Complete,
         bytesOf("0123456789")},
        {"complete copy is skipped",
         {"hello.txt", bytesOf("0123456789"), 0144},
         hex(FrameType::ZSKIP),
         0,
         Result::AlreadyExists,
         bytesOf("0123456789")},
        {"a longer local file is never resumed",
         {"hello.txt", bytesOf("0123456789ABCDEF"), 0144},
         hex(FrameType::ZRPOS, 0),
         0,
         Result::Complete,
         bytesOf("0123456789")},
        {"other time: replaced",
         {"hello.txt", bytesOf("0123"), 5},
         hex(FrameType::ZRPOS, 0),
         0,
         Result::Complete,
         bytesOf("0123456789")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sink and reporter are reset for each case, and start builds a fresh receiver.
        sink = MemorySink();
        reporter = RecordingReporter();
        if (!c.existing.name.empty()) sink.files[c.existing.name] = c.existing;
        start();
        EXPECT_EQ(show(exchange(kZfile)), show(c.reply));
        // A skipped file gets no data, so the case ends here with its result.
        if (c.reply == hex(FrameType::ZSKIP)) {
            EXPECT_EQ(receiver->result(), c.result);
            EXPECT_EQ(sink.files["hello.txt"].data, c.finalData);
            continue;
        }
        const std::uint32_t from = c.from;
        // Resuming is reported exactly when the receiver asked to start past 0.
        EXPECT_EQ(reporter.sawStatus(XferStatus::Resuming), from != 0);
        // Sends only the part from the requested position, as a sender honouring the ZRPOS would.
        exchange(bin(FrameType::ZDATA, from) +
                 sub(std::string_view("0123456789").substr(from), FrameEnd::ZCRCE));
        EXPECT_EQ(exchange(hex(FrameType::ZEOF, 10)), zrinit());
        EXPECT_EQ(receiver->result(), c.result);
        EXPECT_EQ(sink.files["hello.txt"].data, c.finalData);
        EXPECT_EQ(receiver->progress().resumeOffset, from);
    }
}

TEST_F(ReceiverFixture, FileErrors) {
    // Opening fails, so the ZFILE itself is answered with ZFERR.
    sink.failOpen = true;
    start();
    EXPECT_EQ(exchange(kZfile), hex(FrameType::ZFERR));
    EXPECT_EQ(receiver->result(), Result::WriteError);

    sink = MemorySink();
    start();
    exchange(kZfile);
    // Writes start failing after the file has opened, so the first data subpacket gets ZFERR.
    sink.failWrites = true;
    EXPECT_EQ(exchange(bin(FrameType::ZDATA, 0) + sub("01234", FrameEnd::ZCRCG)),
              hex(FrameType::ZFERR));
    EXPECT_EQ(receiver->result(), Result::WriteError);
}

TEST_F(ReceiverFixture, HostileFileInfoIsBounded) {
    start();
    const std::string name(1000, 'n');
    // The explicit length keeps the embedded NULs that a plain C string would stop at. The name is
    // 1000 bytes and the time field is oversized; the sink sees the name cut to 255 and the time
    // as 0.
    exchange(bin(Header::flags(FrameType::ZFILE, 0)) +
             sub(name + std::string("\0"
                                    "99999 777777777777777777\0",
                                    25),
                 FrameEnd::ZCRCW));
    ASSERT_EQ(sink.requests.size(), 1u);
    EXPECT_EQ(sink.requests[0].info.name.size(), 255u);
    EXPECT_EQ(sink.requests[0].info.mtime, 0);
}

TEST_F(ReceiverFixture, BadHeadersGetZnakAndTheLastOneAborts) {
    openHello();
    const Bytes upper = lit("**\x18"
                            "B0A00000000ABCD\r\n");
    // Five bad headers are each answered with ZNAK; the sixth cancels the transfer.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(exchange(upper), hex(FrameType::ZNAK)) << i;
    EXPECT_EQ(exchange(upper), cancel());
    EXPECT_EQ(receiver->result(), Result::ErrorCount);
}

TEST_F(ReceiverFixture, Cancels) {
    openHello();
    exchange(bin(FrameType::ZDATA, 0) + sub("01", FrameEnd::ZCRCG));
    // The bytes before the run of cancel bytes are not framed data, so the kept partial still
    // holds only "01".
    EXPECT_EQ(exchange(lit("012\x18\x18\x18\x18\x18")), cancel());
    EXPECT_EQ(receiver->result(), Result::RemoteAborted);
    EXPECT_EQ(sink.files["hello.txt"].data, bytesOf("01")) << "the partial file is kept";
    EXPECT_EQ(sink.files["hello.txt"].mtime, 0144) << "with its time, so it can resume";

    openHello();
    // Our own cancel after the handshake: the cancel goes out, but the receiver keeps running
    // until the sender answers or the ticks run out.
    receiver->cancel();
    EXPECT_EQ(exchange({}), cancel());
    EXPECT_FALSE(receiver->finished()) << "waits for the sender to see it";
    ticks(90);
    EXPECT_TRUE(receiver->finished());
    EXPECT_EQ(receiver->result(), Result::UserAborted);

    // start replaces the receiver with a new one that has not seen any offer yet.
    start();
    receiver->cancel();
    EXPECT_EQ(exchange({}), cancel()) << "before the handshake: at once";
    EXPECT_EQ(receiver->result(), Result::UserAborted);
}

TEST_F(ReceiverFixture, UnansweredZrinitsFallBackToYmodem) {
    start();
    int zrinits = 0;
    // Up to 720 ticks. The greeting was already taken by start, so two more counted here make
    // three in all before the fallback.
    for (int t = 0; t < 4 * 180 && !receiver->finished(); ++t) {
        receiver->tick();
        receiver->pump();
        if (link.take() == zrinit()) ++zrinits;
    }
    EXPECT_EQ(zrinits, 2) << "three ZRINITs in all";
    EXPECT_TRUE(receiver->finished());
    EXPECT_EQ(receiver->fallback(), Fallback::ToYmodem);
}

TEST_F(ReceiverFixture, SilentSenderTimesOutAfterTheHandshake) {
    openHello();
    // 630 ticks with no input after the file opened end the transfer with TimedOut.
    ticks(90 * 7);
    EXPECT_TRUE(receiver->finished());
    EXPECT_EQ(receiver->result(), Result::TimedOut);
}

TEST_F(ReceiverFixture, ALineThatDamagesEverySubpacketEndsAtTheErrorCeiling) {
    openHello();
    Bytes damaged = sub("01234", FrameEnd::ZCRCW);
    damaged[2] ^= 0x01;
    const Bytes bad = bin(FrameType::ZDATA, 0) + damaged;
    // Good data between the errors starts the count again.
    for (std::uint32_t i = 0; i < kErrorCeiling; ++i)
        ASSERT_EQ(show(exchange(bad)), show(hex(FrameType::ZRPOS, 0))) << i;
    // One good byte at 0 with ZCRCW is acknowledged at 1 and starts the ceiling count again.
    EXPECT_EQ(exchange(bin(FrameType::ZDATA, 0) + sub("0", FrameEnd::ZCRCW)),
              hex(FrameType::ZACK, 1));
    const Bytes badAt1 = bin(FrameType::ZDATA, 1) + damaged;
    for (std::uint32_t i = 0; i < kErrorCeiling; ++i)
        ASSERT_EQ(show(exchange(badAt1)), show(hex(FrameType::ZRPOS, 1))) << i;
    // Exactly kErrorCeiling errors since the good data do not end the transfer; the next one does.
    EXPECT_FALSE(receiver->finished());
    EXPECT_EQ(exchange(badAt1), cancel());
    EXPECT_TRUE(receiver->finished());
    EXPECT_EQ(receiver->result(), Result::ErrorCount);
    // The progress count never resets, so it holds both runs of kErrorCeiling plus the one that
    // ended the transfer.
    EXPECT_EQ(receiver->progress().errorCount, 2 * kErrorCeiling + 1);
    EXPECT_TRUE(reporter.saw(1322));
}

// Header positions are 32 bits: a file that needs a position of 4 GiB or more ends the
// transfer with a message before any byte is written in the wrong place.
TEST_F(ReceiverFixture, PositionsPastFourGibibytesEndTheTransfer) {
    struct BigSink : MemorySink {
        // Reports a resumed partial 15 bytes short of kLastPosition without storing any data, so
        // the test needs only those last bytes.
        Opened open(const Request& req) override {
            requests.push_back(req);
            current = req.info.name;
            files[current] = {current, {}, req.info.mtime};
            Opened o;
            o.name = current;
            o.outcome = Outcome::Resumed; // a partial copy just short of the limit
            o.offset = kLastPosition - 15;
            return o;
        }
    };
    auto zfile = [](const char* size) {
        return bin(Header::flags(FrameType::ZFILE, 0)) +
               sub("big.iso" + std::string(1, '\0') + size + " 144" + std::string(1, '\0'),
                   FrameEnd::ZCRCW);
    };
    struct Case {
        const char* name;
        const char* announced;
        Bytes out;
        Result result;
        std::size_t opened;
    } cases[] = {
        {"4 GiB is refused before the file is made", "4294967296", cancel(), Result::CreateError,
         0},
        {"4 GiB - 1 fits", "4294967295", hex(FrameType::ZRPOS, kLastPosition - 15), Result::None,
         1},
    };
    for (const Case& c : cases) {
        BigSink big;
        // Clears anything the previous case left on the link before the new receiver writes its
        // greeting.
        link.take();
        receiver = std::make_unique<Receiver>(link, big, reporter);
        receiver->pump();
        link.take();
        EXPECT_EQ(show(exchange(zfile(c.announced))), show(c.out)) << c.name;
        EXPECT_EQ(receiver->result(), c.result) << c.name;
        EXPECT_EQ(big.requests.size(), c.opened) << c.name;
        // Only the case that opened the file goes on to send data.
        if (c.result != Result::None) continue;
        // The last 15 bytes fit; one more byte would need position 4 GiB.
        const auto start = static_cast<std::uint32_t>(kLastPosition - 15);
        EXPECT_EQ(
            exchange(bin(FrameType::ZDATA, start) + sub(std::string(15, 'x'), FrameEnd::ZCRCG)),
            Bytes{});
        // One more byte would need position 4 GiB, so the receiver cancels with WriteError and the
        // sink keeps only the 15 x's.
        EXPECT_EQ(exchange(sub("y", FrameEnd::ZCRCW)), cancel());
        EXPECT_EQ(receiver->result(), Result::WriteError);
        EXPECT_EQ(big.files["big.iso"].data, Bytes(15, 'x')) << "nothing past the limit";
        ASSERT_FALSE(reporter.lines.empty());
        EXPECT_NE(reporter.lines.back().second.find("4 GiB"), std::string::npos);
    }
}
