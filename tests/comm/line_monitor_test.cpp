/*
 * Tests the line monitor model and the helpers around it. LineMonitor keeps a received history and
 * a sent history and renders either as text, with control bytes in caret form, or as hex pairs.
 * MonitorScrollMinimum and MonitorVisiblePart pick which part of a history a narrow field shows,
 * and MonitorSummary formats the port line. LineErrorLatch decides when a line error is shown and
 * cleared. ShowOpenError and OpenErrorText turn a failed open into a message box. Each test builds
 * its own objects, so no state carries from one test to the next.
 */
#include "base/string_table.h"
#include "comm/line_errors.h"
#include "comm/line_monitor.h"
#include "comm/open_errors.h"
#include "fake_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace telvora::comm;
using telvora::platform::LineSettings;
using telvora::platform::Parity;
using telvora::platform::StopBits;

namespace {
// Feeds each character in order as one received byte; the cast to uint8_t keeps bytes above 0x7F
// from going negative where char is signed.
void Feed(LineMonitor& m, std::string_view s) {
    for (char c : s)
        m.received(static_cast<std::uint8_t>(c));
}
} // namespace

TEST(LineMonitor, TextAndHexForms) {
    LineMonitor m;
    Feed(m, "A^\r\x1b");
    // In text form CR shows as ^M and ESC as ^[.
    EXPECT_EQ(m.receivedLine(), "A^\x9E^M^[");
    m.setMode(MonitorMode::Hex);
    // Changing the mode re-renders the same stored bytes: each becomes two upper-case hex digits
    // and a space.
    EXPECT_EQ(m.receivedLine(), "41 5E 0D 1B ");
    m.sent(0xC1);
    EXPECT_EQ(m.sentLine(), "C1 ");
    // With strip bit 8 on, 0xC1 is stored as 0x41. The earlier byte keeps its high bit, so the
    // setting applies only to bytes that come after it.
    m.setStripBit8(true);
    m.sent(0xC1);
    EXPECT_EQ(m.sentLine(), "C1 41 ");
    m.setMode(MonitorMode::Text);
    // The literal is split so the \xC1 escape does not also take the following A as a hex digit.
    // The kept high byte shows raw and the stripped one as A.
    EXPECT_EQ(m.sentLine(), "\xC1"
                            "A");
    m.reset();
    EXPECT_EQ(m.receivedLine(), "");
}

TEST(LineMonitor, HistoriesKeepTheLast80Characters) {
    LineMonitor m;
    // Sends 200 bytes cycling through 0 to 9, so the newest is '9' and the first 120 must have
    // been dropped.
    for (int i = 0; i < 200; ++i)
        m.received(static_cast<std::uint8_t>('0' + i % 10));
    const std::string text = m.receivedLine();
    EXPECT_EQ(text.size(), 80u);
    EXPECT_EQ(text.back(), '9');
    m.setMode(MonitorMode::Hex);
    const std::string hex = m.receivedLine();
    // The hex rendering is also held to 80 characters and still ends on the newest byte's pair.
    EXPECT_EQ(hex.size(), 80u);
    EXPECT_EQ(hex.substr(hex.size() - 3), "39 ");
}

TEST(LineMonitor, ScrollingShowsEarlierParts) {
    const std::string h = "abcdefghij";
    // For a 4-wide field over 10 characters, position 80 shows the end of the history and 74 its
    // start. A field wider than the history has nothing to scroll, so its minimum stays at 80.
    EXPECT_EQ(MonitorScrollMinimum(4, 10), 74);
    EXPECT_EQ(MonitorScrollMinimum(20, 10), 80);
    EXPECT_EQ(MonitorVisiblePart(h, 4, 80), "ghij");
    EXPECT_EQ(MonitorVisiblePart(h, 4, 74), "abcd");
    EXPECT_EQ(MonitorVisiblePart(h, 4, 0), "");
}

TEST(LineMonitor, Summary) {
    auto settings = [](std::uint32_t baud, std::uint8_t bits, StopBits stop, Parity parity) {
        LineSettings s;
        s.baud = baud;
        s.dataBits = bits;
        s.stopBits = stop;
        s.parity = parity;
        return s;
    };
    // Port indexes 0, 1 and 3 print as com1, com2 and com4, and index 5 prints as Int 14.
    EXPECT_EQ(MonitorSummary(0, 3, settings(2400, 8, StopBits::One, Parity::None)),
              "com1:2400/8/1/None");
    EXPECT_EQ(MonitorSummary(1, 9, settings(115200, 7, StopBits::Two, Parity::Mark)),
              "com2: 115000/7/2/Mark");
    EXPECT_EQ(MonitorSummary(3, 7, settings(38400, 5, StopBits::OneAndHalf, Parity::Space)),
              "com4: 38400/7/1.5/Space");
    EXPECT_EQ(MonitorSummary(5, 5, settings(9600, 8, StopBits::One, Parity::Even)),
              "Int 14: 9600/8/1/Even");
}

TEST(LineErrors, ShownForNinePassesThenCleared) {
    LineErrorLatch latch;
    // Bit 4 shows at once on the first open pass. The next eight passes show nothing new even
    // though bit 8 arrives on each one.
    EXPECT_EQ(latch.onReceivePass(4, true).show, "Parity Error");
    for (int pass = 1; pass < 9; ++pass) {
        const auto p = latch.onReceivePass(8, true);
        EXPECT_TRUE(p.show.empty()) << pass;
        EXPECT_FALSE(p.clearField) << pass;
    }
    // The tenth pass clears the field and shows the pending bit 8 error at the same time.
    const auto cleared = latch.onReceivePass(8, true);
    EXPECT_TRUE(cleared.clearField);
    EXPECT_EQ(cleared.show, "Frameing Error");

    LineErrorLatch closed;
    // When the second argument is false, the error is not shown.
    EXPECT_TRUE(closed.onReceivePass(1, false).show.empty());
    EXPECT_EQ(closed.onReceivePass(16, true).show, "Break Detected");
    // More than one error bit at a time gives the generic text.
    EXPECT_EQ(LineErrorText(4 | 8), "Comm Error");
}

// Each errno must map to its text id, and the box text must contain the port, the full device path
// and the reason. EWOULDBLOCK shares EBUSY's text id but has its own reason.
TEST(OpenErrors, EveryFailureNamesThePortTheDeviceAndTheReason) {
    struct Case {
        int err;
        int text;
        std::string reason;
    } cases[] = {
        {ENOENT, 1585, "No such file or directory"},
        {ENOMEM, 1586, "Cannot allocate memory"},
        {EBUSY, 1587, "Device or resource busy"},
        {EWOULDBLOCK, 1587, "locked by another program"},
        {EACCES, 4070, "Permission denied)"},
        {EMFILE, 4071, "Too many open files"},
    };
    for (const Case& c : cases) {
        telvora::test::FakeHost host;
        // A long by-id path checks that the device name appears whole in the text.
        const std::string device =
            "/dev/serial/by-id/usb-Some_Long_Adapter_Name_0123456789-if00-port0";
        ShowOpenError(host, telvora::platform::openErrorFromErrno(c.err, device), "COM2");
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].textId, c.text) << c.err;
        const std::string& t = host.boxes[0].text;
        // The port name comes first, then the device path and the reason inside parentheses.
        EXPECT_NE(t.find("COM2 (" + device + ": "), std::string::npos) << t;
        EXPECT_NE(t.find(c.reason), std::string::npos) << t;
        // Every text id used must resolve to a non-empty string-table entry.
        EXPECT_FALSE(telvora::base::str(c.text).empty()) << c.text;
    }
    EXPECT_NE(telvora::base::str(kTextPermissionDenied).find("\"dialout\""), std::string::npos);
    // The full message is a headline, a newline and nine spaces of indent, then the port detail.
    EXPECT_EQ(
        OpenErrorText(telvora::platform::openErrorFromErrno(EBUSY, "/dev/ttyS1"), "COM2").text(),
        "Communication Port is already open\n         COM2 (/dev/ttyS1: Device or resource busy)");
}
