// The XModem/YModem engines on fake links: scripted exchanges as rows of
// {name, bytes in, ticks, bytes out, phase}, a split-at-every-offset loop, and both
// engines joined back to back for every protocol.
#include "base/crc16.h"
#include "engine_fakes.h"
#include "transfer/xymodem_receiver.h"
#include "transfer/xymodem_sender.h"

#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::transfer;
using namespace telvora::transfer::xy;
using test::FakeLink;
using test::MemorySink;
using test::MemorySource;
using test::RecordingReporter;

namespace {

// A block as it appears on the wire, built by hand: header, number, complement, data
// padded to the block size (NUL in block 0, SUB after a file's end), CRC high byte first
// (or the 8-bit sum).
std::string block(std::uint8_t n, const std::string& data, std::size_t size = 128, bool crc = true,
                  char pad = '\0') {
    // The data is padded to size with pad; data longer than size would be cut by resize.
    std::string d = data;
    d.resize(size, pad);
    std::string b;
    // The first byte is 0x02 for a 1024-byte block and 0x01 for any other size (the STX and SOH of
    // the test comments).
    b += size == 1024 ? '\x02' : '\x01';
    // The block number and its complement; n is a uint8_t, so numbers wrap after 255.
    b += static_cast<char>(n);
    b += static_cast<char>(255 - n);
    b += d;
    // The CRC covers only the padded data, not the three header bytes, and goes out high byte
    // first.
    if (crc) {
        std::uint16_t c = 0;
        for (unsigned char ch : d)
            c = base::crc16Update(c, ch);
        b += static_cast<char>(c >> 8);
        b += static_cast<char>(c & 0xff);
    } else {
        // The 8-bit sum keeps only the low byte: "abc" with 125 NUL pads sums to 126h and is sent
        // as 26h.
        unsigned s = 0;
        for (unsigned char ch : d)
            s += ch;
        b += static_cast<char>(s & 0xff);
    }
    return b;
}
// A data block as our sender makes it: the file's last block is filled up with SUB.
std::string dataBlock(std::uint8_t n, const std::string& data, std::size_t size = 128,
                      bool crc = true) {
    // A 300-byte file in XModem1k becomes one 1024-byte block with 724 SUBs.
    return block(n, data, size, crc, '\x1a');
}
// YModem block 0: the name, a NUL, then rest as text (length and further fields), NUL-padded to
// 128 bytes with a CRC; block(0, "") is the empty header that ends a batch.
std::string header(const std::string& name, const std::string& rest) {
    return block(0, name + std::string(1, '\0') + rest);
}

// One-byte strings, so expected output can be built with +.
const std::string ACKs = "\x06", NAKs = "\x15", EOTs = "\x04", CANs = "\x18";
// What the engines send when they end a transfer themselves: eight CAN, then eight 0x08 bytes; the
// create-error case expects ten 0x08 instead.
const std::string ABORT = std::string(8, '\x18') + std::string(8, '\x08');

// One scripted step: the bytes fed, the ticks given after the first pump, the exact bytes expected
// from link.take() and the phase name afterwards.
struct Row {
    const char* name;
    std::string in;
    int ticks;
    std::string out;
    const char* phase;
};

// Views a string's bytes as uint8_t without copying; the view is valid only while s lives and is
// unchanged.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Per row: feed, pump, release a held answer, run the ticks, pump again, then compare link.take()
// with out and the phase with phase. Since the release comes before the ticks, a held block also
// shows up in a row with 0 ticks.
void runRows(Engine& e, FakeLink& link, const std::vector<Row>& rows) {
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        e.feed(bytes(r.in));
        e.pump();
        // The owner lets a held answer go once the receiver's purge is past.
        if (e.holdsAnswer()) e.releaseAnswer();
        for (int i = 0; i < r.ticks; ++i)
            e.tick();
        // The second pump writes what the ticks queued, such as a block resent after NAK.
        e.pump();
        EXPECT_EQ(link.take(), r.out);
        EXPECT_EQ(e.phaseName(), r.phase);
    }
}

// Members are built in order, so link, source and rep exist before sender takes references to
// them; the files go into source after the sender is built but before start() is called.
struct SenderRig {
    FakeLink link;
    MemorySource source;
    RecordingReporter rep;
    Sender sender;
    SenderRig(Protocol p, std::vector<test::MemoryFile> files) : sender(p, link, source, rep) {
        source.files = std::move(files);
    }
};

// As with SenderRig, link, sink and rep are built before the receiver that refers to them.
struct ReceiverRig {
    FakeLink link;
    MemorySink sink;
    RecordingReporter rep;
    Receiver receiver;
    explicit ReceiverRig(Protocol p) : receiver(p, link, sink, rep) {}
};

} // namespace

// ---------------------------------------------------------------------------------------
// Sender

TEST(XySender, XModem1kPadsShortFileToOneBlockAndRepeatsEot) {
    const std::string data(300, 'q');
    // 300 bytes fit in one 1024-byte block, so the exchange is one data block and then EOT.
    SenderRig r(Protocol::XModem1k, {{"a.txt", data}});
    ASSERT_TRUE(r.sender.start());
    runRows(r.sender, r.link,
            {
                {"waits for a request", "", 0, "", "AwaitRequest"},
                {"C: one STX block at the next tick", "C", 1, dataBlock(1, data, 1024),
                 "AwaitBlockAck"},
                {"C again: the first block was lost (a receiver that empties its input "
                 "after asking)",
                 "C", 1, dataBlock(1, data, 1024), "AwaitBlockAck"},
                {"NAK resends", NAKs, 1, dataBlock(1, data, 1024), "AwaitBlockAck"},
                {"ACK: EOT", ACKs, 0, EOTs, "AwaitEotAck"},
                {"NAK of first EOT: EOT again", NAKs, 1, EOTs, "AwaitEotAck"},
                {"ACK ends", ACKs, 0, "", "Ended"},
            });
    EXPECT_EQ(r.sender.result(), Result::Complete);
    // The reporter gets one line per finished file, the code 1314 and then the name.
    EXPECT_EQ(r.rep.lines.back(), "1314 a.txt");
    // The count is 2: the NAK of the data block and the NAK of the first EOT; the repeated C is
    // not counted.
    EXPECT_EQ(r.sender.progress().errorCount, 2u);
}

TEST(XySender, LastBlockIsFilledWithSub) {
    // XModem asked with NAK works in 8-bit sum mode with 128-byte blocks; the expected bytes are
    // spelled out here without the dataBlock helper.
    SenderRig r(Protocol::XModem, {{"abc", "abc"}});
    ASSERT_TRUE(r.sender.start());
    // SOH, 1, FEh, "abc", 125 SUBs, sum (61h + 62h + 63h + 125 * 1Ah = DD8h).
    const std::string wire = std::string("\x01\x01\xfe"
                                         "abc") +
                             std::string(125, '\x1a') + std::string("\xd8");
    runRows(r.sender, r.link, {{"NAK: checksum block", NAKs, 1, wire, "AwaitBlockAck"}});
}

TEST(XySender, ChecksumModeOnNakAndEmptyFile) {
    // An empty file has no data block, so NAK brings EOT at once; plain XModem sends one file, so
    // "unused" never goes out and the ACK of EOT ends the transfer.
    SenderRig r(Protocol::XModem, {{"e", ""}, {"unused", "x"}});
    ASSERT_TRUE(r.sender.start());
    runRows(r.sender, r.link,
            {
                {"NAK: checksum, empty file sends EOT", NAKs, 1, EOTs, "AwaitEotAck"},
                {"ACK ends", ACKs, 0, "", "Ended"},
            });
    // A NAK request puts the first block of a non-empty file in 8-bit sum mode.
    SenderRig r2(Protocol::XModem, {{"b", "abc"}});
    ASSERT_TRUE(r2.sender.start());
    runRows(r2.sender, r2.link,
            {{"NAK: checksum block", NAKs, 1, dataBlock(1, "abc", 128, false), "AwaitBlockAck"}});
}

TEST(XySender, YModemBatchNamesEachFileAndEndsWithEmptyHeader) {
    // The third field is a modification time: 8 goes into the header as octal 10 after the length,
    // and a time of 0 leaves only the length.
    SenderRig r(Protocol::YModem, {{"a", "1", 0}, {"b", std::string(1030, 'z'), 8}});
    ASSERT_TRUE(r.sender.start());
    // 1030 bytes make a full 1K block and a 6-byte tail, still sent as a 1024-byte block; after
    // the ACK of the first file's EOT the sender waits for a new C before the next header.
    runRows(
        r.sender, r.link,
        {
            {"C: block 0", "C", 1, header("a", std::string("1", 1)), "AwaitHeaderAck"},
            {"ACK C: data", ACKs + "C", 1, dataBlock(1, "1", 1024), "AwaitBlockAck"},
            {"ACK: EOT", ACKs, 0, EOTs, "AwaitEotAck"},
            {"ACK: next file awaited", ACKs, 0, "", "AwaitRequest"},
            {"C: second block 0", "C", 1, header("b", "1030 10"), "AwaitHeaderAck"},
            {"ACK C", ACKs + "C", 1, dataBlock(1, std::string(1024, 'z'), 1024), "AwaitBlockAck"},
            {"ACK: tail", ACKs, 0, dataBlock(2, "zzzzzz", 1024), "AwaitBlockAck"},
            {"ACK: EOT", ACKs, 0, EOTs, "AwaitEotAck"},
            {"NAK: EOT", NAKs, 1, EOTs, "AwaitEotAck"},
            {"ACK C: empty block 0", ACKs + "C", 1, block(0, ""), "AwaitBatchEndAck"},
            {"ACK ends", ACKs, 0, "", "Ended"},
        });
    EXPECT_EQ(r.rep.lines, (std::vector<std::string>{"1314 a", "1314 b"}));
    EXPECT_EQ(r.sender.result(), Result::Complete);
}

TEST(XySender, YModemGStreamsAndResendsEotOnNak) {
    // 2048 bytes are exactly two 1K blocks with no tail; after the header, a G makes the sender
    // stream both blocks and EOT without waiting for ACKs, and the empty block 0 ends the transfer
    // without an ACK, unlike plain YModem.
    SenderRig r(Protocol::YModemG, {{"g", std::string(2048, 'g')}});
    ASSERT_TRUE(r.sender.start());
    const std::string b1 = dataBlock(1, std::string(1024, 'g'), 1024);
    const std::string b2 = dataBlock(2, std::string(1024, 'g'), 1024);
    runRows(r.sender, r.link,
            {
                {"G: block 0", "G", 1, header("g", "2048"), "AwaitHeaderAck"},
                {"G: stream to EOT", "G", 0, b1 + b2 + EOTs, "AwaitEotAck"},
                {"NAK of first EOT is not an ACK", NAKs, 1, EOTs, "AwaitEotAck"},
                {"ACK", ACKs, 0, "", "AwaitRequest"},
                {"C: empty block 0 ends at once", "C", 1, block(0, ""), "Ended"},
            });
    EXPECT_EQ(r.sender.result(), Result::Complete);
}

TEST(XySender, EndsAndTimeouts) {
    {
        SenderRig r(Protocol::XModem, {{"a", "abc"}});
        ASSERT_TRUE(r.sender.start());
        // The rows count ticks at 18 a second: 540 ticks without a request (30 s) end the sender
        // with ABORT.
        runRows(r.sender, r.link, {{"no request for 30 s", "", 540, ABORT, "Ended"}});
        EXPECT_EQ(r.sender.result(), Result::TimedOut);
    }
    {
        SenderRig r(Protocol::XModem, {{"a", "abc"}});
        ASSERT_TRUE(r.sender.start());
        runRows(r.sender, r.link,
                {{"C", "C", 1, dataBlock(1, "abc"), "AwaitBlockAck"},
                 {"CAN from the receiver", CANs, 0, "", "Ended"}});
        EXPECT_EQ(r.sender.result(), Result::RemoteAborted);
    }
    {
        SenderRig r(Protocol::XModem, {{"a", "abc"}});
        ASSERT_TRUE(r.sender.start());
        r.sender.feed(bytes("C"));
        // Anything already written is discarded, so after cancel() the row sees only the abort
        // sequence.
        r.link.take();
        r.sender.cancel();
        runRows(r.sender, r.link, {{"user cancel", "", 0, ABORT, "Ended"}});
        EXPECT_EQ(r.sender.result(), Result::UserAborted);
    }
    {
        SenderRig r(Protocol::XModem, {{"a", "abc"}});
        ASSERT_TRUE(r.sender.start());
        r.sender.feed(bytes("C"));
        r.link.take();
        // 21 NAKs reach the error limit; the resends they cause are discarded, so the row sees
        // only ABORT.
        for (int i = 0; i < 21; ++i)
            r.sender.feed(bytes(NAKs));
        r.link.take();
        runRows(r.sender, r.link, {{"21 NAKs: error limit", "", 0, ABORT, "Ended"}});
        EXPECT_EQ(r.sender.result(), Result::ErrorCount);
    }
    {
        SenderRig r(Protocol::YModem, {{"!missing", "x"}});
        // start() fails for this file with ReadError and a 1324 reporter line, and no transfer
        // runs.
        EXPECT_FALSE(r.sender.start());
        EXPECT_EQ(r.sender.result(), Result::ReadError);
        EXPECT_EQ(r.rep.lines.back(), "1324 !missing");
    }
    {
        SenderRig r(Protocol::XModem, {{"a", "abc"}});
        ASSERT_TRUE(r.sender.start());
        // C and ACK in one feed: the single block is answered and acknowledged, and the tick sends
        // the EOT that follows.
        r.sender.feed(bytes("C" + ACKs));
        r.sender.tick(); // the answer to the request goes out
        r.link.take();
        // 52 ticks (2.9 s) pass with no resend of EOT; the 53rd ends the sender with result None
        // and no abort sequence.
        runRows(r.sender, r.link,
                {{"EOT unanswered for 2.9 s", "", 52, "", "AwaitEotAck"},
                 {"EOT never acknowledged: silent end", "", 1, "", "Ended"}});
        EXPECT_EQ(r.sender.result(), Result::None);
    }
    {
        SenderRig r(Protocol::XModem, {{"a", "abc"}});
        ASSERT_TRUE(r.sender.start());
        r.sender.feed(bytes("C"));
        r.sender.tick();
        r.link.take();
        // The block is sent but never acknowledged: 360 ticks (20 s) end the sender with TimedOut
        // and ABORT.
        runRows(r.sender, r.link, {{"last block never acknowledged", "", 360, ABORT, "Ended"}});
        EXPECT_EQ(r.sender.result(), Result::TimedOut);
    }
}

// lrzsz's receivers empty their input right after every reply: the block that answers a
// request or an ACK waits until the owner releases it (or the next tick), never longer.
TEST(XySender, AnswersWaitOutTheReceiversPurge) {
    // 300 bytes in 128-byte XModem blocks, so blocks 1 and 2 are full and the tail is never
    // reached here. A block that answers C or ACK is held after pump until releaseAnswer; the
    // resend after NAK is not released by the test and goes out on the tick.
    SenderRig r(Protocol::XModem, {{"a", std::string(300, 'a')}});
    ASSERT_TRUE(r.sender.start());
    r.sender.feed(bytes("C"));
    r.sender.pump();
    EXPECT_TRUE(r.sender.holdsAnswer());
    EXPECT_EQ(r.link.take(), "");
    r.sender.releaseAnswer();
    EXPECT_EQ(r.link.take(), dataBlock(1, std::string(128, 'a')));
    r.sender.feed(bytes(ACKs));
    r.sender.pump();
    EXPECT_TRUE(r.sender.holdsAnswer());
    EXPECT_EQ(r.link.take(), "");
    r.sender.releaseAnswer();
    EXPECT_FALSE(r.sender.holdsAnswer());
    EXPECT_EQ(r.link.take(), dataBlock(2, std::string(128, 'a')));
    r.sender.feed(bytes(NAKs));
    r.sender.pump();
    EXPECT_EQ(r.link.take(), "");
    r.sender.tick(); // nobody released it: the tick does
    EXPECT_EQ(r.link.take(), dataBlock(2, std::string(128, 'a')));
}

TEST(XySender, ShortWritesAreFinishedLater) {
    SenderRig r(Protocol::XModem1k, {{"a", std::string(100, 'a')}});
    // The fake link takes at most 7 bytes per write; pump returns Busy while part of the block is
    // still unsent, and the loop calls it until the whole block is on the link in order.
    r.link.limit = 7;
    ASSERT_TRUE(r.sender.start());
    r.sender.feed(bytes("C"));
    r.sender.tick(); // a request is answered on the next tick
    while (r.sender.pump() == base::Step::Busy) {
    }
    EXPECT_EQ(r.link.take(), dataBlock(1, std::string(100, 'a'), 1024));
}

// ---------------------------------------------------------------------------------------
// Receiver

TEST(XyReceiver, XModemChecksumBlocksAndDoubleEot) {
    ReceiverRig r(Protocol::XModem);
    // A plain XModem receiver asks with NAK for checksum mode; the repeated block 1 is ACKed again
    // but written once, so the file is one 128-byte block of "hello" and NULs.
    ASSERT_TRUE(r.receiver.start("IN.TXT"));
    EXPECT_EQ(r.link.take(), NAKs);
    runRows(r.receiver, r.link,
            {
                {"block 1", block(1, "hello", 128, false), 0, ACKs, "Receiving"},
                {"duplicate block 1", block(1, "hello", 128, false), 0, ACKs, "Receiving"},
                {"first EOT is NAKed", EOTs, 0, NAKs, "AwaitSecondEot"},
                {"second EOT ends", EOTs, 0, ACKs, "Ended"},
            });
    EXPECT_EQ(r.sink.files["IN.TXT"], "hello" + std::string(123, '\0'));
    EXPECT_EQ(r.receiver.result(), Result::Complete);
    EXPECT_EQ(r.receiver.progress().errorCount, 1u);
}

TEST(XyReceiver, HandshakeFallsBackToChecksumThenGivesUp) {
    // XModemCrc asks with C at start and again after every 54 ticks (3 s), three Cs in all, then
    // with NAK, which repeats after 180 ticks (10 s); 180 more ticks without a block end with
    // TimedOut.
    ReceiverRig r(Protocol::XModemCrc);
    ASSERT_TRUE(r.receiver.start("F"));
    EXPECT_EQ(r.link.take(), "C");
    runRows(r.receiver, r.link,
            {
                {"second C after 3 s", "", 54, "C", "Handshake"},
                {"third C", "", 54, "C", "Handshake"},
                {"then NAK", "", 54, NAKs, "NakHandshake"},
                {"second NAK after 10 s", "", 180, NAKs, "NakHandshake"},
                {"gives up", "", 180, ABORT, "Ended"},
            });
    EXPECT_EQ(r.receiver.result(), Result::TimedOut);
}

TEST(XyReceiver, XModemSingleEotThenSilenceAcceptsFile) {
    // The single EOT is NAKed; 36 quiet ticks (2 s) are then taken as the end, and the file is
    // accepted with its 1024-byte padding kept.
    ReceiverRig r(Protocol::XModem1k);
    ASSERT_TRUE(r.receiver.start("F"));
    r.link.take();
    runRows(r.receiver, r.link,
            {
                {"1K block", block(1, "x", 1024), 0, ACKs, "Receiving"},
                {"EOT", EOTs, 0, NAKs, "AwaitSecondEot"},
                {"2 s of silence", "", 36, ACKs, "Ended"},
            });
    EXPECT_EQ(r.sink.files["F"].size(), 1024u);
    EXPECT_EQ(r.receiver.result(), Result::Complete);
}

TEST(XyReceiver, BadBlocksArePurgedThenNaked) {
    ReceiverRig r(Protocol::XModemCrc);
    ASSERT_TRUE(r.receiver.start("F"));
    r.link.take();
    std::string bad = block(1, "abc");
    // Byte 20 lies among the 128 data bytes that follow the three header bytes, so the CRC no
    // longer matches.
    bad[20] ^= 1;
    std::string badNumber = block(1, "abc");
    // Index 2 is the complement of the block number, now wrong for block 1.
    badNumber[2] = 0;
    // A damaged block moves to Purge without a reply, and arriving bytes keep it there; it takes
    // 19 quiet ticks to leave (18 after the garbage still purge, the 19th sends C). The request is
    // C before any good block and NAK after one, and block 3 where 2 is expected ends with
    // BadBlockNumber.
    runRows(r.receiver, r.link,
            {
                {"bad CRC: purge", bad, 0, "", "Purge"},
                {"line noise keeps purging", "garbage", 18, "", "Purge"},
                {"quiet: C (no good block yet)", "", 1, "C", "Receiving"},
                {"good block", block(1, "abc"), 0, ACKs, "Receiving"},
                {"damaged number bytes: purge", badNumber, 0, "", "Purge"},
                {"quiet: NAK", "", 19, NAKs, "Receiving"},
                {"unknown header byte", "Z", 19, NAKs, "Receiving"},
                {"out of sequence block", block(3, "abc"), 0, ABORT, "Ended"},
            });
    EXPECT_EQ(r.receiver.result(), Result::BadBlockNumber);
    EXPECT_EQ(r.sink.files["F"].substr(0, 3), "abc"); // the partial file is kept
}

TEST(XyReceiver, SmallThenLargeBlocksFitTheBuffer) {
    // Block sizes may change from block to block, and the file is cut to the header's length: 1200
    // - 128 - 1024 leaves 48 bytes of the last 128-byte block. EOT EOT brings NAK, ACK and then C
    // for the next header.
    ReceiverRig r(Protocol::YModem);
    ASSERT_TRUE(r.receiver.start());
    r.link.take();
    const std::string big(1024, 'B');
    runRows(r.receiver, r.link,
            {
                {"block 0", header("mix", "1200"), 0, ACKs + "C", "Receiving"},
                {"128-byte block", block(1, std::string(128, 's')), 0, ACKs, "Receiving"},
                {"1K block", block(2, big, 1024), 0, ACKs, "Receiving"},
                {"128 again", block(3, std::string(128, 't')), 0, ACKs, "Receiving"},
                {"EOT EOT", EOTs + EOTs, 0, NAKs + ACKs + "C", "Handshake"},
                {"end of batch", block(0, ""), 0, ACKs, "Ended"},
            });
    EXPECT_EQ(r.sink.files["mix"],
              std::string(128, 's') + big + std::string(1200 - 128 - 1024, 't'));
    EXPECT_EQ(r.rep.lines, (std::vector<std::string>{"1314 mix"}));
}

TEST(XyReceiver, YModemRejectsXModemSenderAndFailsCreation) {
    {
        // A YModem receiver expects block 0 first; block 1 first ends the transfer with NotYmodem.
        ReceiverRig r(Protocol::YModem);
        ASSERT_TRUE(r.receiver.start());
        r.link.take();
        runRows(r.receiver, r.link, {{"block 1 first", block(1, "x"), 0, ABORT, "Ended"}});
        EXPECT_EQ(r.receiver.result(), Result::NotYmodem);
    }
    {
        ReceiverRig r(Protocol::YModem);
        // The fake sink refuses the name "no": the receiver aborts with ten 0x08 bytes after the
        // CANs and reports 1326.
        r.sink.refuse = {"no"};
        ASSERT_TRUE(r.receiver.start());
        r.link.take();
        runRows(r.receiver, r.link,
                {{"uncreatable name", header("no", "3"), 0,
                  std::string(8, '\x18') + std::string(10, '\x08'), "Ended"}});
        EXPECT_EQ(r.receiver.result(), Result::CreateError);
        EXPECT_EQ(r.rep.lines.back(), "1326 no");
    }
    {
        // YModem-g asks with G, ACKs the header and sends G again, then takes data blocks without
        // reply; a repeated block ends the transfer with BadBlockNumber.
        ReceiverRig r(Protocol::YModemG);
        ASSERT_TRUE(r.receiver.start());
        EXPECT_EQ(r.link.take(), "G");
        runRows(r.receiver, r.link,
                {{"block 0", header("g", "5"), 0, ACKs + "G", "Receiving"},
                 {"streamed blocks are not ACKed", block(1, "12345", 1024), 0, "", "Receiving"},
                 {"a repeat in a stream aborts", block(1, "12345", 1024), 0, ABORT, "Ended"}});
        EXPECT_EQ(r.receiver.result(), Result::BadBlockNumber);
    }
    {
        // A lone CAN after the header ends the receiver with RemoteAborted and no reply.
        ReceiverRig r(Protocol::YModem);
        ASSERT_TRUE(r.receiver.start());
        r.link.take();
        runRows(r.receiver, r.link,
                {{"block 0", header("c", "5"), 0, ACKs + "C", "Receiving"},
                 {"remote cancel", CANs, 0, "", "Ended"}});
        EXPECT_EQ(r.receiver.result(), Result::RemoteAborted);
    }
}

// What the host sends after the batch has ended is not the transfer's: it stays untaken,
// for the terminal to show.
TEST(XyReceiver, BytesAfterTheEndAreLeftUntaken) {
    ReceiverRig r(Protocol::YModem);
    ASSERT_TRUE(r.receiver.start());
    const std::string all =
        header("a", "3") + block(1, "abc") + EOTs + EOTs + block(0, "") + "$ prompt";
    // Each pass feeds everything not yet taken and adds the count that feed returns; once the
    // receiver has finished, feed takes nothing, so the prompt is left over. The 20 passes only
    // bound the loop.
    std::size_t taken = 0;
    for (int i = 0; i < 20 && !r.receiver.finished(); ++i) {
        taken += r.receiver.feed(bytes(all.substr(taken)));
        r.receiver.pump();
    }
    ASSERT_TRUE(r.receiver.finished());
    EXPECT_EQ(r.receiver.result(), Result::Complete);
    EXPECT_EQ(all.substr(taken), "$ prompt");
    EXPECT_EQ(r.receiver.feed(bytes("more")), 0u);
}

TEST(XyReceiver, SilentSenderGetsOneNakAfterThreeTimeouts) {
    ReceiverRig r(Protocol::XModemCrc);
    ASSERT_TRUE(r.receiver.start("F"));
    r.link.take();
    // Each 360 ticks is 20 s of silence: the first two stay quiet, the third brings one NAK, the
    // fourth brings none, and cancel then sends ABORT.
    runRows(r.receiver, r.link,
            {{"block", block(1, "a"), 0, ACKs, "Receiving"},
             {"20 s", "", 360, "", "Receiving"},
             {"40 s", "", 360, "", "Receiving"},
             {"60 s: NAK", "", 360, NAKs, "Receiving"},
             {"80 s: still waiting", "", 360, "", "Receiving"}});
    r.receiver.cancel();
    runRows(r.receiver, r.link, {{"user cancel", "", 0, ABORT, "Ended"}});
    EXPECT_EQ(r.receiver.result(), Result::UserAborted);
}

// A short YModem batch split into two feeds at every offset must give the same replies
// and the same file as one feed: no state may be lost between reads.
TEST(XyReceiver, SplitAtEveryOffset) {
    // The header gives length 200: 128 'a' in a small block and 72 'b' in a 1K block, cut to 72 by
    // that length.
    const std::string wire = header("s.bin", "200 0") + block(1, std::string(128, 'a')) +
                             block(2, std::string(72, 'b'), 1024) + EOTs + EOTs + block(0, "");
    // Feeds the two parts in order, each until it is all taken, with a pump after every feed, then
    // returns the result, every reply and the stored file.
    auto run = [&](std::size_t split, std::string& replies, std::string& file) {
        ReceiverRig r(Protocol::YModem);
        r.receiver.start();
        for (auto part :
             {std::string_view(wire).substr(0, split), std::string_view(wire).substr(split)}) {
            while (!part.empty()) {
                const std::size_t n = r.receiver.feed(
                    {reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
                part.remove_prefix(n);
                r.receiver.pump();
            }
        }
        replies = r.link.sent;
        file = r.sink.files["s.bin"];
        return r.receiver.result();
    };
    std::string wantReplies, wantFile;
    ASSERT_EQ(run(wire.size(), wantReplies, wantFile), Result::Complete);
    EXPECT_EQ(wantFile, std::string(128, 'a') + std::string(72, 'b'));
    // C to start, ACK and C for the header, one ACK per data block, NAK and ACK for the two EOTs,
    // C for the next header, ACK for the empty one.
    EXPECT_EQ(wantReplies, "C" + ACKs + "C" + ACKs + ACKs + NAKs + ACKs + "C" + ACKs);
    // k runs from 0 (everything in the second part) to size - 1; a split at size is the
    // single-feed run above.
    for (std::size_t k = 0; k < wire.size(); ++k) {
        std::string replies, file;
        ASSERT_EQ(run(k, replies, file), Result::Complete) << "split at " << k;
        ASSERT_EQ(replies, wantReplies) << "split at " << k;
        ASSERT_EQ(file, wantFile) << "split at " << k;
    }
}

// ---------------------------------------------------------------------------------------
// Sender and receiver back to back.

namespace {

// Moves bytes between the two engines until both end (or a step limit).
void joinEngines(Engine& a, FakeLink& aOut, Engine& b, FakeLink& bOut) {
    // Each round pumps both engines and hands what each wrote to the other; both tick only when
    // neither wrote anything, so time passes only on an idle line. A million rounds bound a stuck
    // exchange, and the caller then checks finished().
    for (int guard = 0; guard < 1000000 && !(a.finished() && b.finished()); ++guard) {
        a.pump();
        b.pump();
        const std::string ab = aOut.take(), ba = bOut.take();
        if (!ab.empty()) b.feed(bytes(ab));
        if (!ba.empty()) a.feed(bytes(ba));
        if (ab.empty() && ba.empty()) {
            a.tick();
            b.tick();
        }
    }
}

} // namespace

TEST(XyLoopback, EveryProtocolAndSize) {
    const Protocol protocols[] = {Protocol::XModem, Protocol::XModem1k, Protocol::XModemCrc,
                                  Protocol::YModem, Protocol::YModemG};
    for (Protocol p : protocols) {
        // Sizes sit on both sides of the 128 and 1024 block borders, with 0 for an empty file and
        // 70000 for many blocks.
        for (std::size_t size : {0, 1, 127, 128, 129, 1023, 1024, 1025, 70000}) {
            SCOPED_TRACE(std::string(protocolName(p)) + " " + std::to_string(size));
            std::string data(size, '\0');
            for (std::size_t i = 0; i < size; ++i)
                data[i] = static_cast<char>(i * 131 + (i >> 8));
            // Only the YModem family sends the second file, and its header carries the time
            // 1700000000 for f.bin.
            SenderRig s(p, {{"f.bin", data, 1700000000}, {"g.bin", "second"}});
            ReceiverRig r(p);
            ASSERT_TRUE(s.sender.start());
            // XModem has no header, so the receiver is given the name f.bin; the YModem family
            // stores both files under the names in their headers.
            ASSERT_TRUE(r.receiver.start("f.bin"));
            joinEngines(s.sender, s.link, r.receiver, r.link);
            ASSERT_TRUE(s.sender.finished() && r.receiver.finished());
            EXPECT_EQ(s.sender.result(), Result::Complete);
            EXPECT_EQ(r.receiver.result(), Result::Complete);
            const std::string& got = r.sink.files["f.bin"];
            if (isYModemFamily(p)) {
                EXPECT_EQ(got, data);
                EXPECT_EQ(r.sink.files["g.bin"], "second");
                EXPECT_EQ(r.sink.mtimes["f.bin"], 1700000000);
            } else {
                // XModem uses 128-byte blocks and the others here 1024, and the padding stays in
                // the file: 129 bytes become 256 with XModem, 1025 become 2048 with 1K blocks, and
                // 0 stays 0.
                const std::size_t bs = p == Protocol::XModem ? 128 : 1024;
                EXPECT_EQ(got.size(), (size + bs - 1) / bs * bs);
                EXPECT_EQ(got.substr(0, size), data);
            }
        }
    }
}

// A source that makes its bytes from the offset, and a sink that checks them: a file of
// 64 MiB and more without holding it in memory.
namespace {
// The shifted terms make a block written at the wrong place give other bytes: 64 MiB further on,
// off*7 and off>>10 are unchanged mod 256, but off>>20 grows by 64.
std::uint8_t patternAt(std::uint64_t off) {
    return static_cast<std::uint8_t>(off * 7 + (off >> 10) + (off >> 20));
}
// Offers one file, big.bin, of size bytes, and makes each byte from its offset.
class PatternSource : public FileSource {
public:
    std::uint64_t size = 0;
    bool given = false;
    Open openNext(FileInfo& info) override {
        // The second call reports End, so the batch holds a single file.
        if (given) return Open::End;
        given = true;
        info = {"big.bin", size, 0, 0};
        return Open::Opened;
    }
    std::optional<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> buf) override {
        // A read at the end of the file returns fewer bytes than buf holds.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - offset));
        for (std::size_t i = 0; i < n; ++i)
            buf[i] = patternAt(offset + i);
        return n;
    }
    void close() override {}
};
// Checks each byte against the pattern at its position instead of storing it; pos grows with every
// byte written, so a lost, repeated or shifted block shows in pos or in wrong.
class CheckingSink : public FileSink {
public:
    std::uint64_t pos = 0;
    std::uint64_t wrong = 0;
    std::string name;
    Opened open(const Request& req) override {
        name = req.info.name;
        return {Outcome::Created, name, false, 0, std::nullopt};
    }
    bool write(std::span<const std::uint8_t> data) override {
        for (std::uint8_t b : data)
            wrong += b != patternAt(pos++);
        return true;
    }
    std::uint64_t position() const override { return pos; }
    bool close(std::optional<std::uint64_t>, std::int64_t) override { return true; }
};
} // namespace

TEST(XyLoopback, YModemFileOf64MiBAndMoreSurvivesTheBlockCounter) {
    PatternSource source;
    source.size = (64ull << 20) + 1500; // 65,538 blocks of 1K: the counter passes 65,535
    CheckingSink sink;
    FakeLink sLink, rLink;
    RecordingReporter rep;
    Sender s(Protocol::YModem, sLink, source, rep);
    Receiver r(Protocol::YModem, rLink, sink, rep);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(r.start());
    // The file is judged by counts alone: pos must equal the source size and no byte may differ.
    joinEngines(s, sLink, r, rLink);
    EXPECT_EQ(r.result(), Result::Complete);
    EXPECT_EQ(sink.pos, source.size);
    EXPECT_EQ(sink.wrong, 0u);
    EXPECT_EQ(sink.name, "big.bin");
}
