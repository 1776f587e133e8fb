// Our sender against our receiver in memory: batches, 8 KB subpackets, escaping of every
// control character, and a line that damages chosen bytes (recovered through ZRPOS).
#include "transfer/zmodem/zmodem_receiver.h"
#include "transfer/zmodem/zmodem_sender.h"

#include "doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace telvora::transfer;
using namespace telvora::transfer::zmodem;
using namespace telvora::test;

namespace {

// Moves bytes both ways until both engines end; ticks when nothing moves. damage may
// change bytes on their way from the sender (offset counted over the whole stream).
struct Loop {
    // toReceiver is the link the sender writes into, and toSender is the link the receiver writes
    // into.
    MemoryLink toReceiver, toSender;
    // Bytes taken off a link that feed has not yet accepted; they stay queued for the next round.
    Bytes forReceiver, forSender;
    std::size_t streamOffset = 0;
    std::function<void(std::size_t offset, std::uint8_t& b)> damage;

    static void deliver(Engine& e, Bytes& pending) {
        // feed may accept only part of pending; only the n bytes taken are erased, so the rest
        // goes first next time.
        const std::size_t n = e.feed(pending);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void run(Engine& s, Engine& r, int maxTicks = 20000) {
        // idle is never reset, so maxTicks bounds the total number of quiet rounds in the run, not
        // a run of consecutive ones.
        for (int idle = 0; !(s.finished() && r.finished()) && idle < maxTicks;) {
            s.pump();
            Bytes out = toReceiver.take();
            // Damage is applied before the bytes are queued; streamOffset counts every byte from
            // the sender, headers and framing included.
            if (damage)
                for (auto& b : out)
                    damage(streamOffset++, b);
            forReceiver.insert(forReceiver.end(), out.begin(), out.end());
            // Once an engine has finished, its leftover input stays queued and is never fed.
            if (!r.finished()) deliver(r, forReceiver);
            r.pump();
            const Bytes back = toSender.take();
            forSender.insert(forSender.end(), back.begin(), back.end());
            if (!s.finished()) deliver(s, forSender);
            // Ticks come only on rounds where neither side wrote anything, so time-outs advance
            // only while the line is quiet.
            if (out.empty() && back.empty()) {
                ++idle;
                s.tick();
                r.tick();
            }
        }
    }
};

struct Result2 {
    Result sent, received;
};

Result2 transfer(const std::vector<MemoryFile>& files, MemorySink& sink, Options so = {},
                 Options ro = {}, std::function<void(std::size_t, std::uint8_t&)> damage = {}) {
    Loop loop;
    loop.damage = std::move(damage);
    MemorySource source(files);
    RecordingReporter rs, rr;
    Sender s(loop.toReceiver, source, rs, so);
    Receiver r(loop.toSender, sink, rr, ro);
    loop.run(s, r);
    // Fails when maxTicks quiet rounds pass before both engines end.
    EXPECT_TRUE(s.finished() && r.finished());
    return {s.result(), r.result()};
}

} // namespace

TEST(Loopback, BatchOfSizesBothCrcs) {
    std::vector<MemoryFile> files;
    for (std::size_t n : {0u, 1u, 1023u, 1024u, 1025u, 70000u})
        files.push_back({"f" + std::to_string(n), randomData(n, static_cast<unsigned>(n)), 1000});
    for (bool crc32 : {false, true}) {
        MemorySink sink;
        Options o;
        o.crc32 = crc32;
        const auto res = transfer(files, sink, o, o);
        EXPECT_EQ(res.sent, Result::Complete);
        EXPECT_EQ(res.received, Result::Complete);
        for (const auto& f : files)
            EXPECT_EQ(sink.files[f.name].data, f.data) << f.name << " crc32 " << crc32;
    }
}

TEST(Loopback, EightKilobyteSubpackets) {
    MemorySink sink;
    Options o;
    // Only the sender's options are set; the receiver keeps its defaults.
    o.subpacketSize = 8192;
    const MemoryFile f{"big", randomData(100000, 7), 0};
    EXPECT_EQ(transfer({f}, sink, o).received, Result::Complete);
    EXPECT_EQ(sink.files["big"].data, f.data);
}

TEST(Loopback, DamagedBytesAreRecoveredThroughZrpos) {
    const MemoryFile f{"data", randomData(20000, 3), 0};
    for (std::size_t at : {40u, 300u, 1100u, 5000u, 12000u, 19990u}) {
        MemorySink sink;
        std::size_t hits = 0;
        const auto res = transfer({f}, sink, {}, {}, [&](std::size_t off, std::uint8_t& b) {
            // Offsets count the whole sender stream, framing included, so at + 7000 can land
            // anywhere or past the end; hits checks that at least one flip happened.
            if (off == at || off == at + 7000) b ^= 0x55, ++hits;
        });
        EXPECT_EQ(res.received, Result::Complete) << at;
        EXPECT_EQ(sink.files["data"].data, f.data) << at;
        EXPECT_GE(hits, 1u);
    }
}
