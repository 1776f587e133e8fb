/*
 * Checks the MONITOR dialog's procedure, which shows the bytes a LineMonitor records as received
 * and sent. Bytes go into the model as they arrive, and each tick redraws the two histories, greys
 * the lamps that are off and shows the latest line error. The summary line comes from a callback,
 * read when the dialog opens and when the port or its settings change. The display mode and
 * bit-eight stripping are kept in the model, so they outlive any one dialog.
 */
#include "comm/line_monitor_dialog.h"
#include "fake_host.h"
#include "platform/memory_line.h"

#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::comm;
using dialogs::MemoryDialogItems;
using dialogs::Notify;

namespace {

// Members are built in declaration order, so model, host and summary exist before proc takes them.
// proc reads summary through the lambda on each call, so a test can change it between calls.
struct Monitor {
    test::FakeHost host;
    LineMonitor model;
    std::string summary = "com2: 9600/8/1/None";
    LineMonitorProcedure proc{model, host, [this] { return summary; }};
    MemoryDialogItems d{*dialogs::builtInDialog("MONITOR")};

    Monitor() { proc.init(d); }
    void receive(std::string_view s) {
        for (char c : s)
            proc.received(static_cast<std::uint8_t>(c));
    }
    void send(std::string_view s) {
        for (char c : s)
            proc.sent(static_cast<std::uint8_t>(c));
    }
    void tick(std::uint16_t errors = 0) { proc.tick(d, MonitorLamps{}, errors); }
    // Sets the check as a user's click would, then tells the procedure about it.
    void click(int id, bool on = true) {
        d.setChecked(id, on);
        proc.command(d, id, Notify::Clicked);
    }
};

} // namespace

TEST(LineMonitorDialog, TemplateHasEveryControl) {
    auto t = dialogs::builtInDialog("MONITOR");
    ASSERT_TRUE(t);
    for (int id : {50, 51, 52, 100, 101, 102, 105, 106, 107, 108, 109, 200})
        EXPECT_TRUE(t->control(id)) << id;
    EXPECT_EQ(t->control(107)->caption, "rts");
    EXPECT_TRUE(t->control(100)->has(dialogs::FlagFixedFont));
    EXPECT_EQ(t->helpContext, kMonitorCommand);
}

// Text mode shows control bytes in caret form, CR as ^M and LF as ^J. Hex mode shows two digits
// and a space per byte. Switching modes redraws both histories at once, without waiting for a
// tick.
TEST(LineMonitorDialog, BytesShowAtTheNextTickInTextAndHex) {
    Monitor m;
    EXPECT_TRUE(m.d.checked(kMonitorAscii));
    EXPECT_FALSE(m.d.checked(kMonitorHex));
    EXPECT_EQ(m.d.text(kMonitorSummary), "com2: 9600/8/1/None");
    m.receive("ok\r\n^");
    m.send("AT\r");
    EXPECT_EQ(m.d.text(kMonitorReceived), ""); // drawn by the tick, once
    m.tick();
    EXPECT_EQ(m.d.text(kMonitorReceived), "ok^M^J^\u20A7"); // a caret is "^" and 94 + 64
    EXPECT_EQ(m.d.text(kMonitorSent), "AT^M");

    m.click(kMonitorHex);
    EXPECT_TRUE(m.model.mode() == MonitorMode::Hex);
    EXPECT_FALSE(m.d.checked(kMonitorAscii));
    EXPECT_EQ(m.d.text(kMonitorReceived), "6F 6B 0D 0A 5E ");
    EXPECT_EQ(m.d.text(kMonitorSent), "41 54 0D ");
    m.click(kMonitorAscii);
    EXPECT_EQ(m.d.text(kMonitorSent), "AT^M");
}

// High bytes show as PC character set glyphs: 0xC1 as U+2534 and 0xB3 as U+2502. Stripping applies
// only to bytes received after the click, so the earlier two stay and the new 0xC1 shows as A.
TEST(LineMonitorDialog, HighBytesShowAsThePcCharacterSetUnlessStripped) {
    Monitor m;
    m.receive("\xC1\xB3");
    m.tick();
    EXPECT_EQ(m.d.text(kMonitorReceived), "\u2534\u2502");
    m.click(kMonitorStripBit8);
    EXPECT_TRUE(m.model.stripBit8());
    m.receive("\xC1");
    m.tick();
    EXPECT_EQ(m.d.text(kMonitorReceived), "\u2534\u2502A");
}

// 3001 bytes are received. The drawn line keeps the last 80 characters and ends with ESC shown as
// the two characters ^[. The same cap holds in hex form.
TEST(LineMonitorDialog, LongHistoriesKeepTheirLast80Characters) {
    Monitor m;
    for (int i = 0; i < 300; ++i)
        m.receive("0123456789");
    m.receive("\x1b");
    m.tick();
    const std::string line = m.d.text(kMonitorReceived);
    EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(line.size() - 4), "89^[");
    m.click(kMonitorHex);
    EXPECT_EQ(m.d.text(kMonitorReceived).size(), 80u);
}

// Closing blanks only the summary. Opening empties both histories and rereads the summary. A
// settings change rereads the summary alone.
TEST(LineMonitorDialog, PortOpenedEmptiesTheHistoriesClosedBlanksTheSummary) {
    Monitor m;
    m.receive("abc");
    m.send("x");
    m.tick();
    m.proc.portClosed(m.d);
    EXPECT_EQ(m.d.text(kMonitorSummary), "");
    EXPECT_EQ(m.d.text(kMonitorReceived), "abc"); // kept to read after the line went
    m.summary = "com1:2400/7/2/Even";
    m.proc.portOpened(m.d);
    EXPECT_EQ(m.d.text(kMonitorReceived), "");
    EXPECT_EQ(m.d.text(kMonitorSent), "");
    EXPECT_EQ(m.d.text(kMonitorSummary), "com1:2400/7/2/Even");
    m.summary = "com1:19200/7/2/Even";
    m.proc.settingsChanged(m.d);
    EXPECT_EQ(m.d.text(kMonitorSummary), "com1:19200/7/2/Even");
}

// All lamps are greyed until a tick supplies them. Each table row lights one field, in the order
// DCD, CTS, RTS, XOFF hold, XOFF sent, and exactly that lamp becomes enabled.
TEST(LineMonitorDialog, LampsThatAreOffAreGreyed) {
    Monitor m;
    for (int id : {kMonitorDcd, kMonitorCts, kMonitorRts, kMonitorXoffHold, kMonitorXoffSent})
        EXPECT_FALSE(m.d.enabled(id)) << id; // before the first tick
    struct Case {
        MonitorLamps lamps;
        int lit;
    } cases[] = {
        {{true, false, false, false, false}, kMonitorDcd},
        {{false, true, false, false, false}, kMonitorCts},
        {{false, false, true, false, false}, kMonitorRts},
        {{false, false, false, true, false}, kMonitorXoffHold},
        {{false, false, false, false, true}, kMonitorXoffSent},
    };
    for (const Case& c : cases) {
        m.proc.tick(m.d, c.lamps, 0);
        for (int id : {kMonitorDcd, kMonitorCts, kMonitorRts, kMonitorXoffHold, kMonitorXoffSent})
            EXPECT_EQ(m.d.enabled(id), id == c.lit) << c.lit << " " << id;
    }
}

// The parity error shows on the tick that reports it and on eight more. The framing error on the
// fourth of those is not shown. The tenth tick blanks the text, and after that a new error shows
// at once.
TEST(LineMonitorDialog, AnErrorShowsForNineTicksAndHidesTheNextOnes) {
    Monitor m;
    m.tick(platform::ErrParity);
    EXPECT_EQ(m.d.text(kMonitorLastError), "Parity Error");
    for (int i = 1; i < 9; ++i)
        m.tick(i == 4 ? platform::ErrFraming : 0);
    EXPECT_EQ(m.d.text(kMonitorLastError), "Parity Error");
    m.tick();
    EXPECT_EQ(m.d.text(kMonitorLastError), "");
    m.tick(platform::ErrBreak);
    EXPECT_EQ(m.d.text(kMonitorLastError), "Break Detected");
}

// Typing into the monitor only beeps. Help passes the dialog's help context to onHelp and leaves
// the dialog open, and Cancel ends it with IdCancel.
TEST(LineMonitorDialog, TypingBeepsF1AsksForHelpCloseEnds) {
    Monitor m;
    int help = 0;
    m.proc.onHelp = [&help](int context) { help = context; };
    m.proc.keyTyped();
    EXPECT_EQ(m.host.beeps, 1);
    m.proc.command(m.d, kMonitorCommand, Notify::Help);
    EXPECT_EQ(help, kMonitorCommand);
    EXPECT_FALSE(m.d.ended());
    m.proc.command(m.d, dialogs::IdCancel, Notify::Clicked);
    EXPECT_TRUE(m.d.ended());
    EXPECT_EQ(m.d.result(), dialogs::IdCancel);
}

// The first procedure is destroyed at the closing brace. The second finds Hex and stripping
// already set because both are kept in the shared model. With no port, the summary callback gives
// an empty text.
TEST(LineMonitorDialog, ModeAndStripBit8OutliveTheDialog) {
    LineMonitor model;
    test::FakeHost host;
    {
        LineMonitorProcedure first(model, host, [] { return std::string(); });
        MemoryDialogItems d(*dialogs::builtInDialog("MONITOR"));
        first.init(d);
        EXPECT_EQ(d.text(kMonitorSummary), ""); // no port open
        d.setChecked(kMonitorHex, true);
        first.command(d, kMonitorHex, Notify::Clicked);
        d.setChecked(kMonitorStripBit8, true);
        first.command(d, kMonitorStripBit8, Notify::Clicked);
    }
    LineMonitorProcedure second(model, host, [] { return std::string(); });
    MemoryDialogItems d(*dialogs::builtInDialog("MONITOR"));
    second.init(d);
    EXPECT_TRUE(d.checked(kMonitorHex));
    EXPECT_FALSE(d.checked(kMonitorAscii));
    EXPECT_TRUE(d.checked(kMonitorStripBit8));
}

// No port gives an empty summary. With a port, portIndex 1 is shown as com2, and data bits and
// parity come from the port. The speed shown, 115000, is not the port's 115200.
TEST(LineMonitorDialog, SummaryOfTheOpenPort) {
    session::SessionRecord r;
    r.portIndex = 1;
    r.baudIndex[1] = 9;
    EXPECT_EQ(MonitorSummaryFor(r, nullptr), "");
    auto line = platform::MemoryLine::create();
    auto port = line->end(platform::MemoryLine::A, "mem");
    platform::LineSettings s;
    s.baud = 115200;
    s.dataBits = 7;
    s.parity = platform::Parity::Odd;
    port->configure(s);
    EXPECT_EQ(MonitorSummaryFor(r, port.get()), "com2: 115000/7/1/Odd");
}
