// The receive path's order of stages, auto-start claims, the display filter, line
// servicing with answers, non-blocking paste, Copy Text and double-click words.
#include "fake_port.h"

#include "terminal/line_service.h"
#include "terminal/paste_sender.h"
#include "terminal/playback_dump.h"
#include "terminal/receive_path.h"
#include "terminal/selection.h"
#include "terminal/zmodem_autostart.h"

#include <gtest/gtest.h>

namespace telvora::test {
namespace {

using namespace telvora::terminal;

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct Log : ByteObserver {
    std::string seen;
    void observe(std::span<const std::uint8_t> b) override { seen.append(b.begin(), b.end()); }
};

std::string row(const Terminal& t, int r) {
    return screenRowText(t.screen(), r, false);
}

TEST(ReceivePath, EveryStageSeesTheBytesInOrder) {
    Terminal t;
    ReceivePath path(t);
    Log monitor, capture, macro;
    path.setLineMonitor(&monitor);
    path.setCapture(&capture);
    path.setMacroWait(&macro);
    DisplayFilter f;
    f.drop[7] = true;
    f.clearBit7 = true;
    path.setFilter(f);
    auto r = path.feed(bytes("a\x07\xc1z"));
    EXPECT_EQ(r.consumed, 4u);
    EXPECT_EQ(monitor.seen, "a\x07\xc1z");
    EXPECT_EQ(capture.seen, "a\x07\xc1z"); // capture comes before the display filter
    EXPECT_EQ(macro.seen, "aAz");          // the wait matcher sees what is displayed
    EXPECT_EQ(row(t, 0), "aAz");
}

TEST(ReceivePath, ZmodemHeaderStartsTransferAndLeavesNoHeaderOnScreen) {
    Terminal t;
    ReceivePath path(t);
    int starts = 0;
    ZmodemAutoStart z([&] { ++starts; });
    path.addAutoStart(&z);
    Log capture;
    path.setCapture(&capture);
    std::string in = "rz\r\n**\x18"
                     "B00000000000000\r\n";
    auto r = path.feed(bytes(in));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(r.claimed);
    EXPECT_EQ(r.consumed, 10u); // up to the second "0"
    EXPECT_EQ(row(t, 1), "");
    EXPECT_EQ(t.screen().cursorColumn(), 0);
    EXPECT_EQ(capture.seen, "rz\r\n**\x18"
                            "B0");
}

TEST(ReceivePath, AutoStartBackUpNeverPassesColumnZero) {
    Terminal t;
    ReceivePath path(t);
    ZmodemAutoStart z(nullptr);
    path.addAutoStart(&z);
    // The header wraps: "**" ends line 0, "\x18B0" starts line 1 (3 columns shown).
    std::string fill(78, 'x');
    auto r = path.feed(bytes(fill + "**\x18"
                                    "B00"));
    EXPECT_TRUE(r.claimed);
    EXPECT_EQ(t.screen().cursorRow(), 1);
    EXPECT_EQ(t.screen().cursorColumn(), 0);
    EXPECT_EQ(row(t, 1), "");
    EXPECT_EQ(row(t, 0), fill + "**"); // the previous line is left alone
}

struct Consumer : AutoStartDetector {
    AutoStartVerdict see(std::uint8_t b) override {
        return {b == 5 ? AutoStartAction::Consume : AutoStartAction::Pass, 0};
    }
};

TEST(ReceivePath, ConsumedBytesReachOnlyTheMonitor) {
    Terminal t;
    ReceivePath path(t);
    Consumer c;
    Log monitor, capture;
    path.addAutoStart(&c);
    path.setLineMonitor(&monitor);
    path.setCapture(&capture);
    path.feed(bytes("a\x05"
                    "b"));
    EXPECT_EQ(monitor.seen, "a\x05"
                            "b");
    EXPECT_EQ(capture.seen, "ab");
    EXPECT_EQ(row(t, 0), "ab");
}

TEST(ReceivePath, PlaybackSkipsMonitorDetectorsAndAnswers) {
    Terminal t;
    ReceivePath path(t);
    Log monitor;
    int starts = 0;
    ZmodemAutoStart z([&] { ++starts; });
    path.setLineMonitor(&monitor);
    path.addAutoStart(&z);
    path.setPlayback(true);
    auto r = path.feed(bytes("**\x18"
                             "B00\eZ"));
    EXPECT_FALSE(r.claimed);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(monitor.seen, "");
}

TEST(LineService, DrainsBoundedAndSendsAnswersWithoutWaiting) {
    Terminal t;
    ReceivePath path(t);
    FakePort port;
    LineService line(port, path);
    port.input = std::string(100, 'x') + "\e[6n" + std::string(100, 'y');
    auto o = line.service(150);
    EXPECT_EQ(o.received, 150u);
    EXPECT_TRUE(o.more);
    EXPECT_EQ(port.output, "\e[2;21R"); // 100 bytes: a full row and 20 cells
    o = line.service();
    EXPECT_FALSE(o.more);
    EXPECT_EQ(o.received, 54u);
}

TEST(LineService, AnswersTheLineCannotTakeWaitInTheQueue) {
    Terminal t;
    ReceivePath path(t);
    FakePort port;
    port.room = 3;
    LineService line(port, path);
    port.input = "\eZ";
    line.service();
    EXPECT_EQ(port.output, "\e[?");
    EXPECT_EQ(line.replies().size(), 2u);
    port.room = SIZE_MAX;
    line.service();
    EXPECT_EQ(port.output, "\e[?6c");
}

TEST(LineService, BytesAfterAClaimAreKeptForTheTransfer) {
    Terminal t;
    ReceivePath path(t);
    ZmodemAutoStart z(nullptr);
    path.addAutoStart(&z);
    FakePort port;
    LineService line(port, path);
    port.input = "**\x18"
                 "B00000000000000\r\nrest";
    auto o = line.service();
    EXPECT_TRUE(o.claimed);
    auto rest = line.takeUnconsumed();
    EXPECT_EQ(std::string(rest.begin(), rest.end()), "000000000000\r\nrest");
}

TEST(ReplyQueue, IsBounded) {
    ReplyQueue q;
    std::string big(ReplyQueue::kMaxQueued, 'a');
    q.reply(bytes(big));
    q.reply(bytes("more"));
    EXPECT_EQ(q.size(), ReplyQueue::kMaxQueued);
}

TEST(PasteSender, SendsPiecesAsTheLineTakesThemAndStopsOnCancel) {
    FakePort port;
    Log monitor;
    PasteSender p;
    p.start(std::string(2500, 'a') + "\nb");
    port.room = 1200;
    EXPECT_EQ(p.pump(port, &monitor), 1200u);
    EXPECT_TRUE(p.active());
    EXPECT_EQ(monitor.seen.size(), 1200u);
    port.room = SIZE_MAX;
    p.pump(port, &monitor);
    EXPECT_FALSE(p.active());
    EXPECT_EQ(port.output.size(), 2503u);
    EXPECT_EQ(port.output.substr(2500), "\r\nb");
    p.start("never sent");
    p.cancel();
    EXPECT_EQ(p.pump(port), 0u);
}

TEST(PasteSender, LineEndsBecomeCrLf) {
    EXPECT_EQ(PasteSender::withCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\rd");
}

class CopyText : public ::testing::Test {
protected:
    void SetUp() override { t.write("first line\r\nsecond\r\nthird www.host.com x"); }
    long cell(int line, int col) { return static_cast<long>(line) * 80 + col; }
    Terminal t;
};

TEST_F(CopyText, WithinOneLine) {
    EXPECT_EQ(copyText(t.screen(), {cell(0, 6), cell(0, 10)}), "line");
}

TEST_F(CopyText, AcrossLinesEndsWithCrLf) {
    std::string s = copyText(t.screen(), {cell(0, 6), cell(2, 5)});
    EXPECT_EQ(s, "line" + std::string(70, ' ') + "\r\nsecond" + std::string(74, ' ') +
                     "\r\nthird\r\n");
}

TEST_F(CopyText, EndingAtColumnZeroGivesAnEmptyLastLine) {
    std::string s = copyText(t.screen(), {cell(0, 0), cell(1, 0)});
    EXPECT_EQ(s, "first line" + std::string(70, ' ') + "\r\n\r\n");
}

TEST_F(CopyText, DoubleClickWords) {
    EXPECT_EQ(wordAt(t.screen(), 2, 6, false), "www.host.com");
    EXPECT_EQ(wordAt(t.screen(), 2, 6, true), "w");
    EXPECT_EQ(wordAt(t.screen(), 2, 5, false), "");
    EXPECT_EQ(wordAt(t.screen(), 9, 0, false), ""); // beyond the last used line
}

} // namespace
} // namespace telvora::test
