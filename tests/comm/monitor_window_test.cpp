// The line monitor built as a modeless Qt dialog: lamps grey out, lines show the model.
#include "comm/ui/monitor_window.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace telvora::comm;

TEST(MonitorWindow, ModelessDialogFollowsTheModel) {
    // QApplication keeps references to argc and argv, so both must outlive it.
    int argc = 1;
    char arg0[] = "t";
    char* argv[] = {arg0};
    QApplication app(argc, argv);
    LineMonitor model;
    MonitorProcedure proc(model);
    // A null parent makes a top-level dialog; it is deleted explicitly at the end.
    auto* d = OpenMonitorDialog(proc, nullptr);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isModal());
    EXPECT_TRUE(d->isVisible());
    proc.portOpened(*d, "com2: 9600/8/1/None");
    model.received('Z');
    proc.refresh(*d);
    EXPECT_EQ(d->text(monitor_ids::Received), "Z");
    EXPECT_EQ(d->text(monitor_ids::Summary), "com2: 9600/8/1/None");
    MonitorLamps lamps;
    // Only CTS is set, so the CTS lamp is enabled and DCD stays disabled.
    lamps.cts = true;
    proc.tick(*d, lamps);
    EXPECT_TRUE(d->widget(monitor_ids::Cts)->isEnabled());
    EXPECT_FALSE(d->widget(monitor_ids::Dcd)->isEnabled());
    delete d;
}
