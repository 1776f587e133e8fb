// The line monitor dialog procedure driven by control id, without a window.
#include "comm/monitor_dialog.h"
#include "dialogs/dialog_template.h"

#include <gtest/gtest.h>

using namespace telvora::comm;
using telvora::dialogs::MemoryDialogItems;
using telvora::dialogs::Notify;

TEST(MonitorDialog, ShowsTheModelLampsAndErrors) {
    // The built-in MONITOR template backs an in-memory item store, so the procedure runs without
    // widgets.
    auto t = telvora::dialogs::builtInDialog("MONITOR");
    ASSERT_TRUE(t);
    MemoryDialogItems d(*t);
    LineMonitor model;
    MonitorProcedure p(model);
    // Only six characters fit, so each text field shows the last six of its history.
    p.visibleChars = 6;
    // init selects the text form and starts with the DCD lamp off.
    p.init(d);
    EXPECT_TRUE(d.checked(monitor_ids::Ascii));
    EXPECT_FALSE(d.enabled(monitor_ids::Dcd));

    p.portOpened(d, "com1:2400/8/1/None");
    EXPECT_EQ(d.text(monitor_ids::Summary), "com1:2400/8/1/None");
    // The string_view ends at the literal's last character, so five bytes are received and no
    // trailing null.
    for (std::uint8_t b : std::string_view("OK\r\n\xB3"))
        model.received(b);
    model.sent('A');
    p.refresh(d);
    // CR and LF show as ^M and ^J; these 4 characters plus 'K' and the box character make the six
    // shown.
    EXPECT_EQ(d.text(monitor_ids::Received), "K^M^J\xE2\x94\x82"); // last 6 characters, CP437
    EXPECT_EQ(d.text(monitor_ids::Sent), "A");

    d.setChecked(monitor_ids::Hex, true);
    p.command(d, monitor_ids::Hex, Notify::Clicked);
    // Six characters hold the last two hex pairs.
    EXPECT_EQ(d.text(monitor_ids::Received), "0A B3 ");

    telvora::platform::ModemLines lines;
    lines.dcd = true;
    lines.rts = true;
    // LampsFrom combines the modem lines with the two flags; the third argument, true here, lights
    // XoffSent.
    p.tick(d, LampsFrom(lines, false, true));
    EXPECT_TRUE(d.enabled(monitor_ids::Dcd));
    EXPECT_FALSE(d.enabled(monitor_ids::Cts));
    EXPECT_TRUE(d.enabled(monitor_ids::Rts));
    EXPECT_TRUE(d.enabled(monitor_ids::XoffSent));

    LineErrorLatch latch;
    // Error bit 2 shows as the overrun text.
    p.lineError(d, latch.onReceivePass(2, true));
    EXPECT_EQ(d.text(monitor_ids::LastError), "UART OverRun Error");
    p.disconnected(d);
    EXPECT_EQ(d.text(monitor_ids::Summary), "");
    // Cancel marks the procedure closed.
    p.command(d, telvora::dialogs::IdCancel, Notify::Clicked);
    EXPECT_TRUE(p.closed);
}
