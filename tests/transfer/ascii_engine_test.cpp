// ASCII send and receive engines: line splitting and line ends, character and line
// pacing in ticks, echo and prompt waits, a line longer than the transmit queue, and the
// receive conversions, end bytes and write failures.
#include "engine_fakes.h"
#include "transfer/ascii_receiver.h"
#include "transfer/ascii_sender.h"

#include <gtest/gtest.h>

namespace telvora::test {
namespace {

using namespace telvora::transfer;
namespace base = telvora::base;
using Wait = AsciiSendOptions::Wait;

// A view of the string's bytes with no copy, so the string must outlive the span.
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A transmit queue of fixed size that the test drains onto the "wire".
class QueueLink : public base::Link {
public:
    explicit QueueLink(std::size_t capacity) : capacity_(capacity) {}
    std::string queued, wire;
    // Takes only as much as fits in the free room and returns that count, so a sender sees a
    // partial write, as with a full transmit queue.
    std::size_t write(std::span<const std::uint8_t> data) override {
        const std::size_t n = std::min(data.size(), room());
        queued.append(reinterpret_cast<const char*>(data.data()), n);
        return n;
    }
    std::size_t room() const override { return capacity_ - queued.size(); }
    std::size_t pending() const override { return queued.size(); }
    void discardOutput() override { queued.clear(); }
    // Moves everything queued onto the wire, leaving the queue empty and all its room free again.
    void drain() { wire += std::exchange(queued, {}); }

private:
    std::size_t capacity_;
};

// Members are built in declaration order, so the engine, last, is built after the link, source,
// reporter and shown buffer it refers to; the callback collects the bytes the engine passes on to
// be shown.
struct SendRig {
    FakeLink link;
    MemorySource source;
    RecordingReporter reporter;
    std::string shown;
    AsciiSender engine;
    SendRig(std::string file, AsciiSendOptions o)
        : source(oneFile(std::move(file))),
          engine(link, source, reporter, std::move(o),
                 [this](std::span<const std::uint8_t> b) { shown.append(b.begin(), b.end()); }) {}
    static MemorySource oneFile(std::string data) {
        MemorySource s;
        s.files.push_back({"TEXT.TXT", std::move(data)});
        return s;
    }
    // Pumps until Done with a tick between pumps; the 10000-round cap ends a stuck engine instead
    // of hanging the test.
    void runToEnd() {
        for (int i = 0; i < 10000 && engine.pump() != base::Step::Done; ++i)
            engine.tick();
    }
};

// bytesDone counts the bytes put on the link, not those read: dropping LF turns "ab\r\n\r\ncd\r\n"
// into "ab\r\rcd\r", 7 bytes, and keeps blank lines as a lone CR.
TEST(AsciiSend, LineEndsTable) {
    const struct {
        const char* name;
        bool dropCr, dropLf;
        std::string file, sent;
    } cases[] = {
        {"as is", false, false, "ab\r\n\r\ncd\r\n", "ab\r\n\r\ncd\r\n"},
        {"drop LF: CR-only lines, blank ones too", false, true, "ab\r\n\r\ncd\r\n", "ab\r\rcd\r"},
        {"drop CR", true, false, "ab\r\n\r\ncd", "ab\n\ncd"},
        {"drop both: no line ends", true, true, "ab\r\n\r\ncd\r\n", "abcd"},
        {"empty file", false, false, "", ""},
    };
    for (const auto& c : cases) {
        AsciiSendOptions o;
        o.discardCr = c.dropCr;
        o.discardLf = c.dropLf;
        SendRig rig(c.file, o);
        rig.runToEnd();
        EXPECT_EQ(rig.link.sent, c.sent) << c.name;
        EXPECT_EQ(rig.engine.result(), Result::Complete) << c.name;
        EXPECT_EQ(rig.engine.progress().bytesDone, c.sent.size()) << c.name;
    }
}

TEST(AsciiSend, LongerThanTheLineBufferGoesOnAsTheNextLine) {
    const std::string file = std::string(kAsciiMaxLine + 10, 'x') + "\n";
    SendRig rig(file, {});
    rig.runToEnd();
    EXPECT_EQ(rig.link.sent, file);
    EXPECT_EQ(rig.engine.progress().errorCount, 2u) << "two lines counted";
}

// Whole ticks only: 5 tenths give 9, 10 give 18, 1 gives 1 and 0 gives 0.
TEST(AsciiSend, TenthsAreTicksTruncated) {
    EXPECT_EQ(tenthsToTicks(5), 9);
    EXPECT_EQ(tenthsToTicks(10), 18);
    EXPECT_EQ(tenthsToTicks(1), 1);
    EXPECT_EQ(tenthsToTicks(0), 0);
}

// sentAt records the tick at which each character first reaches the link, giving 0, 9 and 18;
// activityState is 370 while characters remain and 350 once all three are out.
TEST(AsciiSend, CharacterPauseOfFiveTenthsIsNineTicks) {
    AsciiSendOptions o;
    o.charWait = Wait::Tenths;
    o.charWaitTenths = 5;
    SendRig rig("abc", o);
    std::vector<int> sentAt;
    for (int tick = 0; tick < 40 && rig.engine.pump() != base::Step::Done; ++tick) {
        while (sentAt.size() < rig.link.sent.size())
            sentAt.push_back(tick);
        EXPECT_EQ(rig.engine.activityState(), sentAt.size() < 3 ? 370 : 350);
        rig.engine.tick();
    }
    EXPECT_EQ(rig.link.sent, "abc");
    EXPECT_EQ(sentAt, (std::vector<int>{0, 9, 18}));
}

// With an echo wait, 100 ticks without an echo send nothing; "x" is not the echo of "a" and is
// skipped, and every received byte, echo or not, is shown.
TEST(AsciiSend, EchoWaitSendsTheNextCharacterOnItsEchoOnly) {
    AsciiSendOptions o;
    o.charWait = Wait::Received;
    SendRig rig("ab\r", o);
    rig.engine.pump();
    EXPECT_EQ(rig.link.take(), "a");
    for (int i = 0; i < 100; ++i)
        rig.engine.tick(), rig.engine.pump();
    EXPECT_EQ(rig.link.take(), "") << "no echo, no next character";
    rig.engine.feed(bytes("xa"));
    EXPECT_EQ(rig.link.take(), "b");
    rig.engine.feed(bytes("b"));
    EXPECT_EQ(rig.link.take(), "\r") << "the last character of the line";
    EXPECT_EQ(rig.shown, "xab") << "echoes and other bytes are shown";
    EXPECT_EQ(rig.engine.pump(), base::Step::Done);
    EXPECT_EQ(rig.engine.result(), Result::Complete);
}

// Each arrival string ends in the prompt after a false start, so matching must restart instead of
// failing; activityState is 380 while waiting, and bytes matched against the prompt are not shown.
TEST(AsciiSend, PromptWaitFindsThePromptAfterAFalseStart) {
    for (const char* arrivals : {">> ", "x> ", "> "}) {
        AsciiSendOptions o;
        o.lineWait = Wait::Received;
        o.prompt = "> ";
        SendRig rig("one\ntwo\n", o);
        rig.engine.pump();
        EXPECT_EQ(rig.link.take(), "one\n");
        EXPECT_EQ(rig.engine.activityState(), 380);
        const std::string_view a(arrivals);
        for (std::size_t i = 0; i + 1 < a.size(); ++i)
            rig.engine.feed(bytes(a.substr(i, 1)));
        rig.engine.pump();
        EXPECT_EQ(rig.link.take(), "") << arrivals << ": not yet the whole prompt";
        rig.engine.feed(bytes(a.substr(a.size() - 1)));
        rig.engine.pump();
        EXPECT_EQ(rig.link.take(), "two\n") << arrivals;
        EXPECT_EQ(rig.shown, "") << "prompt bytes are not shown";
    }
}

// 10 tenths are 18 ticks: 17 ticks send nothing and the 18th lets the second line go.
TEST(AsciiSend, LinePauseWaitsItsTicks) {
    AsciiSendOptions o;
    o.lineWait = Wait::Tenths;
    o.lineWaitTenths = 10;
    SendRig rig("1\n2\n", o);
    rig.engine.pump();
    EXPECT_EQ(rig.link.take(), "1\n");
    for (int i = 0; i < 17; ++i)
        rig.engine.tick(), rig.engine.pump();
    EXPECT_EQ(rig.link.take(), "");
    rig.engine.tick();
    rig.engine.pump();
    EXPECT_EQ(rig.link.take(), "2\n");
}

// A 16-byte queue cannot hold the 100-byte line, so it is written piece by piece as the test
// drains it; bytesDone never runs ahead of what the link took, and ends at 106, which is 100 +
// "\n" + "next\n".
TEST(AsciiSend, LineLongerThanTheQueueIsSentWholeAndNextLineWaitsForAnEmptyQueue) {
    QueueLink link(16);
    MemorySource source = SendRig::oneFile(std::string(100, 'L') + "\nnext\n");
    RecordingReporter reporter;
    AsciiSender engine(link, source, reporter, {});
    for (int i = 0; i < 100 && engine.pump() != base::Step::Done; ++i) {
        EXPECT_LE(engine.progress().bytesDone, link.wire.size() + link.queued.size());
        link.drain();
    }
    EXPECT_EQ(link.wire + link.queued, std::string(100, 'L') + "\nnext\n");
    EXPECT_EQ(engine.result(), Result::Complete);
    EXPECT_EQ(engine.progress().bytesDone, 106u);
}

// With the link taking nothing, the echo of "a" cannot release "b"; the engine holds it and sends
// it on the next pump once the link has room.
TEST(AsciiSend, CharacterHeldWhileTheLinkIsFullIsNotLost) {
    AsciiSendOptions o;
    o.charWait = Wait::Received;
    SendRig rig("abc", o);
    rig.engine.pump();
    EXPECT_EQ(rig.link.take(), "a");
    rig.link.limit = 0;
    rig.engine.feed(bytes("a"));
    EXPECT_EQ(rig.link.take(), "");
    rig.link.limit = 1 << 20;
    rig.engine.pump();
    EXPECT_EQ(rig.link.take(), "b");
}

// Failing reads end in ReadError and the renamed file in NotFound; cancelling mid-send ends at
// once as UserAborted and discards the queued output exactly once.
TEST(AsciiSend, ReadErrorAndMissingFileAndCancel) {
    {
        SendRig rig("text", {});
        rig.source.failReads = true;
        rig.runToEnd();
        EXPECT_EQ(rig.engine.result(), Result::ReadError);
    }
    {
        SendRig rig("text", {});
        rig.source.files[0].name = "!missing";
        rig.runToEnd();
        EXPECT_EQ(rig.engine.result(), Result::NotFound);
    }
    {
        AsciiSendOptions o;
        o.charWait = Wait::Received;
        SendRig rig("abc", o);
        rig.engine.pump();
        rig.engine.cancel();
        EXPECT_EQ(rig.engine.pump(), base::Step::Done);
        EXPECT_EQ(rig.engine.result(), Result::UserAborted);
        EXPECT_EQ(rig.link.discards, 1);
    }
}

// One converter pass over the input; `used` receives the number of input bytes the converter
// consumed.
std::string received(const AsciiReceiveOptions& o, std::string_view in,
                     std::size_t* used = nullptr) {
    AsciiReceiveConverter c(o);
    std::string out;
    const std::size_t n = c.convert(bytes(in), out);
    if (used) *used = n;
    return out;
}

// Wrapping adds CR LF after each 4 columns counted since the last LF, so "ab\ncdef" gets one after
// "cdef"; a NUL or EOT stops conversion and drops everything after it.
TEST(AsciiReceive, ConversionsTable) {
    AsciiReceiveOptions force;
    force.forceCrOnLf = true;
    AsciiReceiveOptions dropCr;
    dropCr.discardCr = true;
    AsciiReceiveOptions dropLf;
    dropLf.discardLf = true;
    AsciiReceiveOptions wrap4;
    wrap4.forceWrap = true;
    wrap4.wrapColumn = 4;
    const struct {
        const char* name;
        AsciiReceiveOptions o;
        std::string in, out;
    } cases[] = {
        {"as is", {}, "ab\r\ncd", "ab\r\ncd"},
        {"force CR on LF", force, "AB\r\nC\x04", "AB\r\n\nC"},
        {"drop CR", dropCr, "ab\r\ncd\r\n", "ab\ncd\n"},
        {"drop LF", dropLf, "ab\r\ncd\r\n", "ab\rcd\r"},
        {"wrap at 4", wrap4, "abcdefghij\r\nxyz", "abcd\r\nefgh\r\nij\r\nxyz"},
        {"wrap counts from the last LF", wrap4, "ab\ncdef", "ab\ncdef\r\n"},
        {"NUL ends", {}, std::string("ab\0cd", 5), "ab"},
        {"EOT ends",
         {},
         "ab\x04"
         "cd",
         "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(received(c.o, c.in), c.out) << c.name;
}

// 200 bytes wrap after 80 and 160, leaving a final 40 with no line end added.
TEST(AsciiReceive, WrapAtEighty) {
    AsciiReceiveOptions o;
    o.forceWrap = true;
    o.wrapColumn = 80;
    const std::string line(200, 'w');
    EXPECT_EQ(received(o, line),
              line.substr(0, 80) + "\r\n" + line.substr(80, 80) + "\r\n" + line.substr(160));
}

struct ReceiveRig {
    FakeLink link;
    MemorySink sink;
    RecordingReporter reporter;
    AsciiReceiver engine;
    explicit ReceiveRig(AsciiReceiveOptions o = {})
        : engine(link, sink, reporter, FileInfo{"IN.TXT", {}, 0, 0}, o) {}
};

// feed reports all 9 bytes as used, including those after the NUL, yet only "end" reaches the
// file; the line count is 1 and the last report is message 1314 with the name.
TEST(AsciiReceive, NulEndsTheReceiveAtOnceAndDropsTheRest) {
    ReceiveRig rig;
    rig.engine.pump();
    rig.engine.feed(bytes("line 1\r\n"));
    EXPECT_FALSE(rig.engine.finished());
    EXPECT_EQ(rig.engine.feed(bytes(std::string("end\0after", 9))), 9u);
    EXPECT_TRUE(rig.engine.finished());
    EXPECT_EQ(rig.engine.result(), Result::Complete);
    EXPECT_EQ(rig.sink.files["IN.TXT"], "line 1\r\nend");
    EXPECT_EQ(rig.engine.progress().errorCount, 1u) << "line count";
    EXPECT_EQ(rig.reporter.lines.back(), "1314 IN.TXT");
}

// A failing sink ends the receive at once with WriteError and report 1319, not with a normal
// finish.
TEST(AsciiReceive, FailedWriteEndsWithWriteErrorNotDone) {
    ReceiveRig rig;
    rig.engine.pump();
    rig.sink.failWrites = true;
    rig.engine.feed(bytes("data\x04"));
    EXPECT_TRUE(rig.engine.finished());
    EXPECT_EQ(rig.engine.result(), Result::WriteError);
    EXPECT_EQ(rig.reporter.lines.back(), "1319 IN.TXT");
}

// Bytes fed before cancel, here even before the first pump, stay in the file.
TEST(AsciiReceive, CancelKeepsWhatArrived) {
    ReceiveRig rig;
    rig.engine.feed(bytes("part"));
    rig.engine.cancel();
    EXPECT_EQ(rig.engine.pump(), base::Step::Done);
    EXPECT_EQ(rig.engine.result(), Result::UserAborted);
    EXPECT_EQ(rig.sink.files["IN.TXT"], "part");
}

} // namespace
} // namespace telvora::test
