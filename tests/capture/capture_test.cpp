// The capture filter's flags, the default capture name, append versus replace, and a
// failed write that turns capture off, all through the receive path's capture hook.
#include "../transfer/temp_dir.h"
#include "capture/capture_file.h"
#include "terminal/receive_path.h"

#include <gtest/gtest.h>

namespace telvora::test {
namespace {

using namespace telvora::capture;

// Views the string's bytes without copying them; the span is valid only while the string lives.
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// CaptureFlags is indexed by flag number and starts all zero; each listed index is set to 1. The
// table below uses plain byte values as indices that drop that byte: 13 drops CR, and 0 and 7 drop
// NUL and BEL.
CaptureFlags flagsWith(std::initializer_list<int> on) {
    CaptureFlags f{};
    for (int i : on)
        f[static_cast<std::size_t>(i)] = 1;
    return f;
}

// A new filter on every call, so no escape state from one case reaches the next.
std::string filtered(const CaptureFlags& flags, std::string_view in) {
    CaptureFilter filter(flags);
    std::string out;
    filter.filter(bytes(in), out);
    return out;
}

// Bit eight is stripped before the other rules see a byte. 0x8D becomes CR, which is kept unless
// 13 is set. 0x9B becomes ESC, so ESC A is dropped like ESC 7, and 0xC1 becomes the A that stays.
// The literals are split after \x1b and \x9b so the following 7, 8 or A is not read as another hex
// digit. An OSC runs to BEL or to ESC backslash. CAN ends an unfinished CSI and is dropped itself.
TEST(CaptureFilter, FlagsTable) {
    const struct {
        const char* name;
        CaptureFlags flags;
        std::string in;
        std::string out;
    } cases[] = {
        {"nothing filtered", {}, "a\r\n\x1b[1mb\xc1", "a\r\n\x1b[1mb\xc1"},
        {"bit eight", flagsWith({kStripBit8Flag}), "\xc1\xe1", "\x41\x61"},
        {"CR only", flagsWith({13}), "one\r\ntwo\r\n", "one\ntwo\n"},
        {"bit eight makes CR", flagsWith({kStripBit8Flag}), "a\x8d", "a\r"},
        {"bit eight, then CR dropped", flagsWith({kStripBit8Flag, 13}), "a\x8d\r", "a"},
        {"bell and NUL", flagsWith({0, 7}), std::string("a\0\x07z", 4), "az"},
        {"ANSI: CSI", flagsWith({kStripAnsiFlag}), "x\x1b[1;31mred\x1b[0m.", "xred."},
        {"ANSI: only a sequence", flagsWith({kStripAnsiFlag}), "\x1b[2J\x1b[H\x1b[?25l", ""},
        {"ANSI: ESC final", flagsWith({kStripAnsiFlag}),
         "\x1b"
         "7a\x1b(Bb\x1b"
         "8",
         "ab"},
        {"ANSI: OSC to BEL", flagsWith({kStripAnsiFlag}), "\x1b]0;title\x07ok", "ok"},
        {"ANSI: OSC to ST", flagsWith({kStripAnsiFlag}), "\x1b]0;t\x1b\\ok", "ok"},
        {"ANSI: CAN cancels", flagsWith({kStripAnsiFlag}), "\x1b[12\x18z", "z"},
        {"bit eight makes ESC", flagsWith({kStripBit8Flag, kStripAnsiFlag}),
         "\x9b"
         "A\xc1",
         "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filtered(c.flags, c.in), c.out) << c.name;
}

// Every cut from 0 to the full length is tried, including cuts inside an escape sequence. The
// filter must therefore carry a half-read sequence from one call into the next.
TEST(CaptureFilter, SequenceSplitAcrossChunksLeavesNothing) {
    const std::string in = "a\x1b[38;5;196mb\x1b[0mc";
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        CaptureFilter filter(flagsWith({kStripAnsiFlag}));
        std::string out;
        filter.filter(bytes(std::string_view(in).substr(0, cut)), out);
        filter.filter(bytes(std::string_view(in).substr(cut)), out);
        EXPECT_EQ(out, "abc") << "cut at " << cut;
    }
}

// The base is the session file's name without its directory or extension, or CAPTURE when there is
// none. The extension is one month character followed by the day as two digits. Months 1 to 9 give
// their digit, and 10, 11, 12 give A, B, C: March 5 gives 305 and October 31 gives A31.
TEST(CaptureName, MonthCharacterAndTwoDigitDay) {
    const struct {
        const char* session;
        int month, day;
        const char* out;
    } cases[] = {
        {"BBS.TSF", 12, 12, "BBS.C12"},   {"BBS.TSF", 11, 12, "BBS.B12"},
        {"MYBBS.TSF", 3, 5, "MYBBS.305"}, {"/home/u/sessions/HOST.TSF", 10, 31, "HOST.A31"},
        {"", 1, 2, "CAPTURE.102"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultCaptureName(c.session, c.month, c.day), c.out) << c.session;
    }
}

// Records each failure's message id and name. The callback holds this, so the Failures object must
// outlive the CaptureFile that uses it.
struct Failures {
    std::vector<std::pair<int, std::string>> seen;
    CaptureFile::Failure callback() {
        return [this](int id, std::string_view name) { seen.emplace_back(id, std::string(name)); };
    }
};

// With CR and ANSI filtering on, bytes fed to the receive path reach the capture, which holds them
// until tick writes them out. The escapes and each CR are dropped, leaving LF line ends.
TEST(CaptureFile, CapturesThroughTheReceivePathWhenFlushedOnTick) {
    TempDir dir;
    Failures failures;
    CaptureFile capture(flagsWith({13, kStripAnsiFlag}), failures.callback());
    ASSERT_TRUE(capture.open((dir / "BBS.C12").string(), false));
    terminal::Terminal terminal;
    terminal::ReceivePath path(terminal);
    path.setCapture(&capture);
    path.feed(bytes("\x1b[1mHello\x1b[0m\r\nworld\r\n"));
    EXPECT_EQ(readFile(dir / "BBS.C12"), "") << "buffered until the tick";
    capture.tick();
    EXPECT_EQ(readFile(dir / "BBS.C12"), "Hello\nworld\n");
    EXPECT_TRUE(failures.seen.empty());
}

TEST(CaptureFile, AppendGrowsReplaceTruncates) {
    TempDir dir;
    const auto file = dir / "CAP.TXT";
    writeFile(file, "old\n");
    // The file is rewritten to "old\n" on each pass, so the append result does not carry into the
    // replace pass.
    for (const bool append : {true, false}) {
        writeFile(file, "old\n");
        CaptureFile capture(CaptureFlags{}, nullptr);
        ASSERT_TRUE(capture.open(file.string(), append));
        capture.observe(bytes("new\n"));
        // close flushes what observe held and returns true when that write succeeded.
        EXPECT_TRUE(capture.close());
        EXPECT_EQ(readFile(file), append ? "old\nnew\n" : "new\n") << "append " << append;
    }
}

TEST(CaptureFile, OpenFailureLeavesCaptureOff) {
    CaptureFile capture(CaptureFlags{}, nullptr);
    // A path in a missing directory fails to open, and the capture stays closed rather than half
    // open.
    EXPECT_FALSE(capture.open("/nonexistent-dir/CAP.TXT", false));
    EXPECT_FALSE(capture.isOpen());
}

// Opening /dev/full succeeds but the flush fails. The failure callback gets message 1502 and the
// file's last name part exactly once, and the capture closes itself. Later observe and tick calls
// therefore neither write nor report again.
TEST(CaptureFile, DiskFullReports1502AndTurnsCaptureOff) {
    Failures failures;
    CaptureFile capture(CaptureFlags{}, failures.callback());
    ASSERT_TRUE(capture.open("/dev/full", true));
    capture.observe(bytes("some text"));
    EXPECT_FALSE(capture.flush());
    ASSERT_EQ(failures.seen.size(), 1u);
    EXPECT_EQ(failures.seen[0].first, 1502);
    EXPECT_EQ(failures.seen[0].second, "full");
    EXPECT_FALSE(capture.isOpen());
    capture.observe(bytes("more"));
    capture.tick();
    EXPECT_EQ(failures.seen.size(), 1u) << "reported once; capture stays off";
}

// 200 KiB observed with no tick already reaches the file. So observe writes on its own once enough
// is held, and the buffer does not grow with the burst.
TEST(CaptureFile, LargeBurstIsWrittenBeforeTheTick) {
    TempDir dir;
    CaptureFile capture(CaptureFlags{}, nullptr);
    ASSERT_TRUE(capture.open((dir / "BIG").string(), false));
    const std::string burst(200 * 1024, 'x');
    capture.observe(bytes(burst));
    EXPECT_EQ(readFile(dir / "BIG").size(), burst.size()) << "memory held is bounded";
}

} // namespace
} // namespace telvora::test
