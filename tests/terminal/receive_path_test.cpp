// The receive path's order of stages, auto-start claims, the display filter, local text;
// the receive road with claims, pasted line ends, Copy Text and double-click words.
#include "fake_port.h"

#include "comm/receive_service.h"
#include "terminal/paste_text.h"
#include "terminal/playback_dump.h"
#include "terminal/receive_feed.h"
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
    Log capture, macro;
    path.setCapture(&capture);
    path.setMacroWait(&macro);
    DisplayFilter f;
    f.drop[7] = true;
    f.clearBit7 = true;
    path.setFilter(f);
    auto r = path.feed(bytes("a\x07\xc1z"));
    EXPECT_EQ(r.consumed, 4u);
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

// Text before the header is skipped in runs; a header split anywhere between two passes,
// after stray stars, is still found at its last byte.
TEST(ReceivePath, ZmodemHeaderFoundAcrossAnySplit) {
    const std::string in = "text * and ** then ***\x18"
                           "B00 after";
    const std::size_t end = in.find("B00") + 3;
    for (std::size_t split = 0; split <= in.size(); ++split) {
        Terminal t;
        ReceivePath path(t);
        int starts = 0;
        ZmodemAutoStart z([&] { ++starts; });
        path.addAutoStart(&z);
        const auto first = path.feed(bytes(in.substr(0, split)));
        std::size_t taken = first.consumed;
        if (!first.claimed) taken += path.feed(bytes(in.substr(split))).consumed;
        EXPECT_EQ(starts, 1) << split;
        EXPECT_EQ(taken, end) << split;
        EXPECT_EQ(row(t, 0), "text * and ** then *") << split;
    }
}

TEST(ZmodemAutoStart, QuietRunStopsAtAStarOrInsideAHeader) {
    ZmodemAutoStart z(nullptr);
    EXPECT_EQ(z.quietRun(bytes("plain text")), 10u);
    EXPECT_EQ(z.quietRun(bytes("ab*\x18")), 2u);
    EXPECT_EQ(z.quietRun(bytes("")), 0u);
    z.see('*');
    EXPECT_EQ(z.quietRun(bytes("plain")), 0u); // the next byte may go on with the header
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

TEST(ReceivePath, ConsumedBytesGoNoFurther) {
    Terminal t;
    ReceivePath path(t);
    Consumer c;
    Log capture;
    path.addAutoStart(&c);
    path.setCapture(&capture);
    path.feed(bytes("a\x05"
                    "b"));
    EXPECT_EQ(capture.seen, "ab");
    EXPECT_EQ(row(t, 0), "ab");
}

struct Answers : ReplySink {
    std::string sent;
    void reply(std::span<const std::uint8_t> b) override { sent.append(b.begin(), b.end()); }
};

// Received text, a played-back file and local text (echo, PRINT(, what an ASCII send
// shows): which stages act on a ZModem request and a cursor report query in each.
TEST(ReceivePath, DetectorsAndAnswersActOnlyOnReceivedText) {
    const std::string in = "**\x18"
                           "B00 \e[6n ok";
    struct Row {
        const char* road;
        bool received; // detectors and answers act
    } rows[] = {{"received", true}, {"playback", false}, {"local", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.road);
        Terminal t;
        Answers answers;
        t.setReplySink(&answers);
        ReceivePath path(t);
        int starts = 0;
        ZmodemAutoStart z([&] { ++starts; });
        path.addAutoStart(&z);
        Log capture, macro;
        path.setCapture(&capture);
        path.setMacroWait(&macro);
        const std::string_view road = r.road;
        if (road == "received") {
            // Fed again after the claim, as the receive service hands on what is left.
            const auto first = path.feed(bytes(in));
            ASSERT_TRUE(first.claimed);
            path.feed(bytes(in).subspan(first.consumed));
        } else if (road == "playback") {
            path.setPlayback(true);
            EXPECT_FALSE(path.feed(bytes(in)).claimed);
        } else {
            path.acceptLocal(bytes(in));
        }
        EXPECT_EQ(starts, r.received ? 1 : 0);
        EXPECT_EQ(answers.sent.empty(), !r.received) << answers.sent;
        // Capture and a waiting macro see local and played-back text whole.
        if (!r.received) {
            EXPECT_EQ(capture.seen, in);
            EXPECT_EQ(macro.seen, in);
            EXPECT_NE(row(t, 0).find("ok"), std::string::npos) << row(t, 0);
        }
    }
}

TEST(ReceivePath, LocalTextLeavesADetectorHalfWayThroughAHeaderAsItWas) {
    Terminal t;
    ReceivePath path(t);
    int starts = 0;
    ZmodemAutoStart z([&] { ++starts; });
    path.addAutoStart(&z);
    EXPECT_FALSE(path.feed(bytes("**\x18")).claimed);
    path.acceptLocal(bytes("typed"));
    EXPECT_TRUE(path.feed(bytes("B00")).claimed);
    EXPECT_EQ(starts, 1);
}

// The claimant of the stream in these tests: takes everything, or refuses.
struct Claimant : comm::LineOwner {
    std::string got;
    bool refuse = false;
    std::size_t take(std::span<const std::uint8_t> b) override {
        if (refuse) return 0;
        got.append(b.begin(), b.end());
        return b.size();
    }
};

struct Road {
    Terminal t;
    ReceivePath path{t};
    bool accepting = true;
    ReceiveFeed feed{path, [this] { return accepting; }};
    comm::ReceiveService service;
    FakePort port;
    Claimant transfer;
    ZmodemAutoStart z{[this] { service.claim(&transfer); }};
    Road() {
        service.setDefaultOwner(&feed);
        path.addAutoStart(&z);
    }
};

TEST(ReceiveRoad, DrainsBoundedPassesIntoTheTerminal) {
    Road r;
    r.port.input = std::string(100, 'x') + std::string(100, 'y');
    auto o = r.service.service(r.port, 150);
    EXPECT_EQ(o.read, 150u);
    EXPECT_TRUE(o.more);
    EXPECT_EQ(r.t.screen().cursorColumn(), 70); // 150 bytes: a full row and 70 cells
    o = r.service.service(r.port);
    EXPECT_FALSE(o.more);
    EXPECT_EQ(o.read, 50u);
}

// The request arrives one byte per read: the claim still takes effect at the claiming
// byte, and every byte after it goes to the claimant, in order, none shown.
TEST(ReceiveRoad, BytesAfterAClaimGoToTheClaimantAndBackAfterRelease) {
    Road r;
    for (char c : std::string("hello **\x18"
                              "B00000000000000\r\nDATA")) {
        r.port.input = std::string(1, c);
        r.service.service(r.port);
    }
    EXPECT_TRUE(r.service.claimed());
    EXPECT_EQ(r.transfer.got, "000000000000\r\nDATA");
    EXPECT_EQ(row(r.t, 0).substr(0, 5), "hello");
    EXPECT_EQ(row(r.t, 0).find('B'), std::string::npos); // the shown header was blanked

    // The transfer ends having left "after" unread: it goes to the terminal first.
    r.service.release(&r.transfer, bytes("after "));
    r.port.input = "prompt$";
    r.service.service(r.port);
    EXPECT_NE(row(r.t, 0).find("after prompt$"), std::string::npos) << row(r.t, 0);
}

TEST(ReceiveRoad, NothingIsReadWhileNobodyTakesBytes) {
    Road r;
    r.accepting = false; // Pause
    r.port.input = "waiting";
    EXPECT_FALSE(r.service.wantsRead());
    EXPECT_EQ(r.service.service(r.port).read, 0u);
    EXPECT_EQ(r.port.input, "waiting");

    // A claimant that takes nothing yet keeps its bytes; the line is not read meanwhile.
    r.accepting = true;
    r.service.claim(&r.transfer);
    r.transfer.refuse = true;
    r.service.service(r.port);
    EXPECT_EQ(r.service.waiting(), 7u);
    EXPECT_FALSE(r.service.wantsRead());
    r.transfer.refuse = false;
    r.service.service(r.port);
    EXPECT_EQ(r.transfer.got, "waiting");
    EXPECT_TRUE(r.service.wantsRead());
}

TEST(PasteText, LineEndsBecomeCrLf) {
    EXPECT_EQ(withCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\rd");
}

TEST(PasteText, UnicodeTextAsUtf8OrAsThePcsBytes) {
    struct Case {
        std::u32string text;
        bool utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {U"caf\u00e9 \u2500\r\n", true, "caf\xc3\xa9 \xe2\x94\x80\r\n"},
        {U"caf\u00e9 \u2500\r\n", false, "caf\x82 \xc4\r\n"},
        {U"\u4e2d\U0001F600!", true, "\xe4\xb8\xad\xf0\x9f\x98\x80!"},
        {U"\u4e2d\U0001F600!", false, "!"}, // the PC set has neither
    };
    for (const Case& c : cases)
        EXPECT_EQ(textBytes(c.text, c.utf8), c.bytes) << c.utf8 << " " << c.bytes;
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

TEST(CopyTextUtf8, AUtf8ScreenGivesUtf8WithWideCharactersOnce) {
    TerminalSettings settings;
    settings.emulation = Emulation::Vt102;
    settings.utf8 = true;
    Terminal t(settings);
    t.write("caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80!\r\n\x1b(0q\x1b(B");
    EXPECT_EQ(copyText(t.screen(), {0, 13}), "caf\u00e9 \u4e2d\u6587 \U0001F600!");
    EXPECT_EQ(copyText(t.screen(), {80, 81}), "\u2500");
    EXPECT_EQ(wordAt(t.screen(), 0, 0, false), "caf");
    // The byte plane keeps the PC's byte where there is one, for readers of bytes.
    EXPECT_EQ(t.screen().chars(0)[3], 0x82);
    EXPECT_EQ(t.screen().chars(0)[5], '?');
}

TEST(CopyTextUtf8, AByteScreenGivesTheBytesAsBefore) {
    Terminal t;
    t.write("caf\xc3\xa9");
    EXPECT_EQ(copyText(t.screen(), {0, 5}), "caf\xc3\xa9");
    EXPECT_EQ(t.screen().codePoints(0), nullptr); // no code-point plane
}

// Switching the option on keeps what the screen shows; off drops the code points.
TEST(CopyTextUtf8, TheOptionSwitchedDuringASession) {
    TerminalSettings settings;
    settings.emulation = Emulation::Vt102;
    Terminal t(settings);
    t.write("\x1b(0q\x1b(B\xc4\x82");
    settings.utf8 = true;
    t.applySettings(settings);
    EXPECT_EQ(copyText(t.screen(), {0, 3}), "\u2500\u2500\u00e9");
    t.write("\xe4\xb8\xad");
    settings.utf8 = false;
    t.applySettings(settings);
    EXPECT_EQ(t.screen().codePoints(0), nullptr);
    EXPECT_EQ(copyText(t.screen(), {0, 5}), "\xf1\xc4\x82? ");
}

} // namespace
} // namespace telvora::test
