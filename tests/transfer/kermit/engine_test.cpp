// The Kermit engines in memory: rows of packets in and packets out for the receiver and
// the sender, the waits and retry limits, and our sender into our receiver with the
// stream cut at every offset (plain and over a 7-bit line).
#include "transfer/kermit/kermit_receiver.h"
#include "transfer/kermit/kermit_sender.h"

#include "doubles.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

using namespace telvora::transfer;
using namespace telvora::transfer::kermit;
using namespace telvora::test;

namespace {

Bytes pkt(std::uint8_t type, int seq, std::string_view data = {}) {
    Bytes out;
    appendPacket(out, type, seq, bytesOf(data), {});
    return out;
}

// The packets in what the engine wrote, as "Y0", "N3", "D4:data".
std::vector<std::string> packetsIn(const Bytes& sent, bool withData = false) {
    std::vector<std::string> out;
    PacketReader reader;
    std::size_t at = 0;
    while (at < sent.size()) {
        PacketReader::Result r;
        at += reader.feed(std::span(sent).subspan(at), r);
        if (r != PacketReader::Result::Packet) continue;
        const Packet& p = reader.packet();
        std::string s(1, static_cast<char>(p.type));
        s += std::to_string(p.seq);
        if (withData && !p.data.empty()) s += ":" + std::string(p.data.begin(), p.data.end());
        out.push_back(s);
    }
    return out;
}

// A sender's Send-Init: TIME 6 seconds, '~' repeats, attributes.
constexpr std::string_view kSenderInit = "~& @-#Y1~(";

struct ReceiverRig {
    MemoryLink link;
    MemorySink sink;
    RecordingReporter reporter;
    Receiver rx{link, sink, reporter};

    std::vector<std::string> in(const Bytes& b) {
        rx.feed(b);
        rx.pump();
        return packetsIn(link.take());
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            rx.tick();
            rx.pump();
        }
    }
};

struct SenderRig {
    MemoryLink link;
    MemorySource source{{{"a.bin", bytesOf("hello"), 0}}};
    RecordingReporter reporter;
    Sender tx{link, source, reporter};

    SenderRig() {
        tx.start();
        tx.pump();
    }
    std::vector<std::string> in(const Bytes& b) {
        tx.feed(b);
        tx.pump();
        return packetsIn(link.take());
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            tx.tick();
            tx.pump();
        }
    }
};

using Rows = std::vector<std::pair<Bytes, std::vector<std::string>>>;

} // namespace

TEST(KermitReceiver, RepeatedPacketsAreAcknowledgedAgainAndUsedOnce) {
    ReceiverRig r;
    const Rows rows{
        {pkt('S', 0, kSenderInit), {"Y0"}},
        {pkt('S', 0, kSenderInit), {"Y0"}}, // our answer was lost
        {pkt('F', 1, "a.txt"), {"Y1"}},
        {pkt('A', 2, "1\"12"), {"Y2"}},
        {pkt('A', 2, "1\"12"), {"Y2"}}, // an attribute packet again: no bad block number
        {pkt('D', 3, "hello "), {"Y3"}},
        {pkt('D', 3, "hello "), {"Y3"}}, // a data packet again: written once
        {pkt('D', 4, "world!"), {"Y4"}},
        {pkt('Z', 5), {"Y5"}},
        {pkt('Z', 5), {"Y5"}},
        {pkt('B', 6), {"Y6"}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(r.in(rows[i].first), rows[i].second) << "row " << i;
    EXPECT_TRUE(r.rx.finished());
    EXPECT_EQ(r.rx.result(), Result::Complete);
    EXPECT_EQ(r.rx.activityState(), 340);
    EXPECT_EQ(r.sink.files.at("a.txt").data, bytesOf("hello world!"));
    EXPECT_EQ(r.rx.progress().fileLength, 12u);
    EXPECT_EQ(r.rx.progress().blockCount, 2u);
}

TEST(KermitReceiver, AnswersSendInitWithItsOwnParameters) {
    ReceiverRig r;
    r.rx.feed(pkt('S', 0, kSenderInit));
    r.rx.pump();
    EXPECT_EQ(packetsIn(r.link.take(), true), std::vector<std::string>{"Y0:~# @-#Y1~("});
}

TEST(KermitReceiver, WithoutSendInitNaksElevenTimesThenGivesUp) {
    ReceiverRig r;
    std::vector<int> nakTicks;
    for (int t = 1; t <= 700 && !r.rx.finished(); ++t) {
        r.ticks(1);
        for (const std::string& p : packetsIn(r.link.sent, true)) {
            if (p == "N0") nakTicks.push_back(t);
            if (p.starts_with("E0")) {
                EXPECT_EQ(p, "E0:Transfer Aborted by otherside. ");
            }
        }
        r.link.sent.clear();
        if (r.rx.finished()) {
            EXPECT_EQ(t, 12 * 54);
        }
    }
    ASSERT_EQ(nakTicks.size(), 11u);
    for (std::size_t i = 0; i < nakTicks.size(); ++i)
        EXPECT_EQ(nakTicks[i], 54 * static_cast<int>(i + 1));
    EXPECT_EQ(r.rx.result(), Result::ErrorCount);
    EXPECT_EQ(r.rx.activityState(), 320);
    EXPECT_EQ(r.rx.progress().errorCount, 11u);
}

TEST(KermitReceiver, SenderTimeOfZeroMeansTheDefaultWait) {
    ReceiverRig r;
    r.in(pkt('S', 0, "~  @-#Y1~("));
    r.ticks(53);
    EXPECT_TRUE(r.link.sent.empty());
    r.ticks(1);
    EXPECT_EQ(packetsIn(r.link.take()), std::vector<std::string>{"N1"});
}

TEST(KermitReceiver, DamagedPacketIsNakedAndWrongNumberEnds) {
    ReceiverRig r;
    r.in(pkt('S', 0, kSenderInit));
    Bytes bad = pkt('F', 1, "x");
    bad[4] ^= 1;
    EXPECT_EQ(r.in(bad), std::vector<std::string>{"N1"});
    EXPECT_EQ(r.rx.progress().errorCount, 1u);
    EXPECT_EQ(r.in(pkt('F', 1, "x")), std::vector<std::string>{"Y1"});
    EXPECT_EQ(r.in(pkt('D', 5, "x")), std::vector<std::string>{"E2"});
    EXPECT_EQ(r.rx.result(), Result::BadBlockNumber);
    EXPECT_EQ(r.sink.closes, 1) << "the partial file is closed and kept";
}

TEST(KermitReceiver, EndsOnTheOtherSidesErrorOrOurCancel) {
    {
        ReceiverRig r;
        r.in(pkt('S', 0, kSenderInit));
        EXPECT_TRUE(r.in(pkt('E', 1, "Disk full")).empty());
        EXPECT_EQ(r.rx.result(), Result::RemoteAborted);
        EXPECT_EQ(r.rx.activityState(), 330);
        EXPECT_EQ(r.reporter.lines.back(), std::make_pair(1312, std::string("Disk full")));
    }
    {
        ReceiverRig r;
        r.in(pkt('S', 0, kSenderInit));
        r.rx.cancel();
        r.ticks(1);
        EXPECT_TRUE(r.reporter.sawStatus(XferStatus::Aborting));
        r.rx.feed(pkt('F', 1, "x"));
        r.rx.pump();
        EXPECT_EQ(packetsIn(r.link.take(), true),
                  std::vector<std::string>{"E1:Transfer Aborted by otherside. "});
        EXPECT_EQ(r.rx.result(), Result::UserAborted);
        EXPECT_EQ(resultCode(r.rx.result()), 6);
    }
}

TEST(KermitReceiver, NameTheSinkCannotCreateEndsWithCreationError) {
    ReceiverRig r;
    r.sink.failOpen = true;
    r.in(pkt('S', 0, kSenderInit));
    EXPECT_EQ(r.in(pkt('F', 1, "x")), std::vector<std::string>{"E1"});
    EXPECT_EQ(r.rx.result(), Result::CreateError);
}

TEST(KermitSender, NakOfTheNextPacketCountsAsTheAcknowledgement) {
    SenderRig s;
    EXPECT_EQ(packetsIn(s.link.take()), std::vector<std::string>{"S0"});
    EXPECT_EQ(s.in(pkt('Y', 0, "~# @-#Y1~ ")), std::vector<std::string>{"F1"});
    // No attribute packets: the receiver's CAPAS is 0.
    EXPECT_EQ(s.in(pkt('N', 2)), std::vector<std::string>{"D2"});
    EXPECT_EQ(s.tx.progress().errorCount, 0u);
}

TEST(KermitSender, AttributesGoOnlyWhenTakenAndWhenTheyFit) {
    struct Row {
        const char* init; // the receiver's Send-Init
        std::string want; // the packet after 'F'
    };
    const std::vector<Row> rows{
        {"~# @-#Y1~(", "A2:1!5#119910305 14:07:09"},
        {"~# @-#Y1~ ", "D2:hello"}, // CAPAS without attributes
        {"6# @-#Y1~(", "A2:1!5"},   // MAXL 22: no room for the date
    };
    for (const Row& row : rows) {
        telvora::test::ScopedTimeZone utc("UTC0");
        MemoryLink link;
        MemorySource source{{{"a.bin", bytesOf("hello"), 668182029}}};
        RecordingReporter rep;
        Sender tx(link, source, rep);
        tx.start();
        tx.feed(pkt('Y', 0, row.init));
        tx.feed(pkt('Y', 1));
        tx.pump();
        const auto sent = packetsIn(link.take(), true);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), row.want) << row.init;
    }
}

TEST(KermitSender, StaleAcknowledgementsAreIgnored) {
    SenderRig s;
    s.link.take();
    const Rows rows{
        {pkt('Y', 0, "~# @-#Y1~("), {"F1"}},
        {pkt('Y', 1), {"A2"}},
        {pkt('Y', 1), {}},     // stale: no resend, so no packet goes out twice
        {pkt('N', 1), {}},     // a NAK of a packet already acknowledged
        {pkt('N', 2), {"A2"}}, // this one is resent
        {pkt('Y', 2), {"D3"}},
        {pkt('Y', 3), {"Z4"}},
        {pkt('Y', 4), {"B5"}},
        {pkt('Y', 5), {}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(s.in(rows[i].first), rows[i].second) << "row " << i;
    EXPECT_EQ(s.tx.result(), Result::Complete);
    EXPECT_EQ(s.tx.activityState(), 340);
    EXPECT_TRUE(s.tx.finished());
}

TEST(KermitSender, WaitsAndRetryLimit) {
    SenderRig s;
    s.link.take();
    // The first answer may take 6 seconds.
    s.ticks(107);
    EXPECT_TRUE(s.link.sent.empty());
    s.ticks(1);
    EXPECT_EQ(packetsIn(s.link.take()), std::vector<std::string>{"S0"});
    // A receiver TIME of 0: the sender waits its 6 seconds, not zero ticks.
    s.in(pkt('Y', 0, "~  @-#Y1~ "));
    s.ticks(107);
    EXPECT_TRUE(s.link.sent.empty());
    s.ticks(1);
    EXPECT_EQ(packetsIn(s.link.take()), std::vector<std::string>{"F1"});
    // Eleven resends in a row, the twelfth failure ends it.
    s.ticks(108 * 10);
    EXPECT_EQ(packetsIn(s.link.take()).size(), 10u);
    EXPECT_FALSE(s.tx.finished());
    s.ticks(108);
    EXPECT_EQ(packetsIn(s.link.take()), std::vector<std::string>{"E1"});
    EXPECT_EQ(s.tx.result(), Result::ErrorCount);
    EXPECT_EQ(s.tx.progress().errorCount, 11u);
}

// A window of 4 agreed (short packets, type 1): data packets go out while the window has
// room; an ACK out of order frees nothing until the oldest is acknowledged; a NAK or a
// time-out sends one packet again; a NAK of the packet after the last one sent
// acknowledges them all.
TEST(KermitSender, WindowOfDataPackets) {
    MemoryLink link;
    MemorySource source{{{"w.bin", randomData(3000, 2), 0}}};
    RecordingReporter rep;
    Sender tx(link, source, rep);
    tx.start();
    tx.pump();
    link.take();
    auto in = [&](const Bytes& b) {
        tx.feed(b);
        tx.pump();
        return packetsIn(link.take());
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(in(pkt('Y', 0, "~# @-#Y1~,$")), V{"F1"}); // attributes and a window of 4
    EXPECT_EQ(in(pkt('Y', 1)), V{"A2"});
    EXPECT_EQ(in(pkt('Y', 2)), (V{"D3", "D4", "D5", "D6"}));
    EXPECT_EQ(in(pkt('Y', 4)), V{});
    EXPECT_EQ(in(pkt('N', 5)), V{"D5"});
    EXPECT_EQ(in(pkt('Y', 3)), (V{"D7", "D8"}));
    for (int i = 0; i < 53; ++i)
        tx.tick();
    tx.pump();
    EXPECT_TRUE(link.sent.empty());
    tx.tick(); // the receiver's 3 seconds: the oldest not acknowledged goes again
    tx.pump();
    EXPECT_EQ(packetsIn(link.take()), V{"D5"});
    EXPECT_EQ(in(pkt('N', 9)), (V{"D9", "D10", "D11", "D12"}));
    EXPECT_EQ(tx.progress().errorCount, 2u);
}

TEST(KermitSender, UnreadableFirstFileDoesNotStart) {
    MemoryLink link;
    MemorySource source;
    struct Failing : MemorySource {
        Open openNext(FileInfo& info) override {
            info.name = "gone.txt";
            return Open::Failed;
        }
    } failing;
    RecordingReporter rep;
    Sender tx(link, failing, rep);
    EXPECT_FALSE(tx.start());
    EXPECT_TRUE(tx.finished());
    EXPECT_EQ(tx.result(), Result::ReadError);
    EXPECT_EQ(rep.lines.back(), std::make_pair(1324, std::string("gone.txt")));
    EXPECT_TRUE(link.sent.empty());
}

namespace {

// Our sender's whole stream, answered by our receiver packet by packet; optionally with
// bit 7 taken off every byte both ways (a 7-bit line).
struct Loop {
    Bytes toReceiver, toSender;
    Bytes received;
    Result rxResult = Result::None, txResult = Result::None;
};

Loop loopback(const std::vector<MemoryFile>& files, bool sevenBit) {
    Loop out;
    MemoryLink txLink, rxLink;
    MemorySource source(files);
    MemorySink sink;
    RecordingReporter txRep, rxRep;
    const Options opts{sevenBit};
    Sender tx(txLink, source, txRep, opts);
    Receiver rx(rxLink, sink, rxRep, opts);
    auto line = [&](Bytes b) {
        if (sevenBit)
            for (auto& c : b)
                c &= 0x7f;
        return b;
    };
    tx.start();
    for (int round = 0; round < 10000 && !(tx.finished() && rx.finished()); ++round) {
        tx.pump();
        const Bytes a = line(txLink.take());
        out.toReceiver.insert(out.toReceiver.end(), a.begin(), a.end());
        rx.feed(a);
        rx.pump();
        const Bytes b = line(rxLink.take());
        out.toSender.insert(out.toSender.end(), b.begin(), b.end());
        tx.feed(b);
    }
    out.rxResult = rx.result();
    out.txResult = tx.result();
    for (const MemoryFile& f : files)
        if (sink.files.count(f.name)) {
            const Bytes& d = sink.files.at(f.name).data;
            out.received.insert(out.received.end(), d.begin(), d.end());
        }
    return out;
}

std::vector<MemoryFile> shortBatch() {
    Bytes mixed(256);
    for (int i = 0; i < 256; ++i)
        mixed[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    mixed.insert(mixed.end(), 150, 'r');
    mixed.insert(mixed.end(), 3, '~');
    mixed.insert(mixed.end(), 4, 0x81);
    return {{"mixed.bin", mixed, 668182029}, {"empty.bin", {}, 0}};
}

} // namespace

TEST(KermitLoopback, StreamCutAtEveryOffset) {
    const auto files = shortBatch();
    const Loop whole = loopback(files, false);
    ASSERT_EQ(whole.txResult, Result::Complete);
    ASSERT_EQ(whole.rxResult, Result::Complete);
    ASSERT_EQ(whole.received, files[0].data);
    for (std::size_t cut = 0; cut <= whole.toReceiver.size(); ++cut) {
        MemoryLink link;
        MemorySink sink;
        RecordingReporter rep;
        Receiver rx(link, sink, rep);
        const std::span<const std::uint8_t> all(whole.toReceiver);
        for (auto part : {all.first(cut), all.subspan(cut)}) {
            rx.feed(part);
            rx.pump();
        }
        ASSERT_EQ(link.sent, whole.toSender) << "cut at " << cut;
        ASSERT_EQ(sink.files.at("mixed.bin").data, files[0].data) << "cut at " << cut;
        ASSERT_EQ(sink.files.at("mixed.bin").mtime, files[0].mtime);
    }
}

TEST(KermitLoopback, EightBitDataCrossesASevenBitLine) {
    const auto files = shortBatch();
    const Loop l = loopback(files, true);
    EXPECT_EQ(l.txResult, Result::Complete);
    EXPECT_EQ(l.received, files[0].data);
    // Over 7 bits the same data cannot go without the '&' prefix.
    for (std::uint8_t b : l.toReceiver)
        EXPECT_LT(b, 0x80);
}

// With long packets and a window agreed between our two engines, one data packet in the
// middle of a window is lost on the line: the receiver keeps those after it, asks for
// the lost one alone, and writes the file in order; the sender sends only that one again.
TEST(KermitLoopback, LostPacketInAWindowIsTheOnlyOneSentAgain) {
    const Bytes data = randomData(300000, 17);
    MemoryLink txLink, rxLink;
    MemorySource source{{{"big.bin", data, 0}}};
    MemorySink sink;
    RecordingReporter txRep, rxRep;
    Sender tx(txLink, source, txRep);
    Receiver rx(rxLink, sink, rxRep);
    struct Seen {
        std::uint8_t type;
        int seq;
        bool longForm;
    };
    std::vector<Seen> wire;
    std::vector<int> naks;
    constexpr std::size_t kLost = 12; // S, F, A, then the ninth data packet
    int lostSeq = -1;
    tx.start();
    for (int round = 0; round < 100000 && !(tx.finished() && rx.finished()); ++round) {
        tx.pump();
        const Bytes out = txLink.take();
        // Packets one by one, each from its MARK (the only SOH on the line).
        for (std::size_t at = 0; at < out.size();) {
            std::size_t end = at + 1;
            while (end < out.size() && out[end] != kMark)
                ++end;
            const std::span<const std::uint8_t> p(out.data() + at, end - at);
            at = end;
            if (p.size() < 4) continue;
            wire.push_back({p[3], unchar(p[2]), p[1] == ' '});
            if (wire.size() == kLost) {
                lostSeq = wire.back().seq;
                continue;
            }
            rx.feed(p);
        }
        rx.pump();
        const Bytes back = rxLink.take();
        for (std::size_t k = 0; k + 3 < back.size(); ++k)
            if (back[k] == kMark && back[k + 3] == 'N') naks.push_back(unchar(back[k + 2]));
        tx.feed(back);
        if (out.empty() && back.empty()) {
            tx.tick();
            rx.tick();
        }
    }
    ASSERT_EQ(tx.result(), Result::Complete);
    ASSERT_EQ(rx.result(), Result::Complete);
    EXPECT_EQ(sink.files.at("big.bin").data, data);
    ASSERT_GE(wire.size(), kLost);
    EXPECT_EQ(wire[kLost - 1].type, 'D');
    EXPECT_TRUE(wire[kLost - 1].longForm);
    std::vector<int> again;
    int next = -1;
    for (const Seen& s : wire) {
        if (next < 0 || s.seq == next)
            next = (s.seq + 1) & 63;
        else
            again.push_back(s.seq);
    }
    EXPECT_EQ(again, std::vector<int>{lostSeq}) << "only the lost packet went again";
    EXPECT_EQ(naks, std::vector<int>{lostSeq}) << "asked for once";
}
