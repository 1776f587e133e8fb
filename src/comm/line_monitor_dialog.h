// The line monitor dialog "MONITOR": shows the monitor model (line_monitor.h) through its
// controls. The program tells it about the line with the notifications below, each under
// the command number the monitor answers to; the user switches between text and hex,
// sets "Strip Bit 8" and closes it. Typing into it only beeps.
#pragma once
#include "comm/line_errors.h"
#include "comm/line_monitor.h"
#include "dialogs/dialog_items.h"
#include "session/session_record.h"

#include <cstdint>
#include <functional>
#include <string>

namespace telvora::base {
class Host;
}

namespace telvora::comm {

// Control ids of the "MONITOR" template.
enum MonitorItem : int {
    kMonitorAscii = 50,
    kMonitorHex = 51,
    kMonitorStripBit8 = 52,
    kMonitorReceived = 100,
    kMonitorSent = 101,
    kMonitorSummary = 102,
    kMonitorDcd = 105,
    kMonitorCts = 106,
    kMonitorRts = 107,
    kMonitorXoffHold = 108,
    kMonitorXoffSent = 109,
    kMonitorLastError = 200,
};

// The System menu item that opens the monitor, also its help context.
inline constexpr int kMonitorCommand = 220;

// The summary of the open port ("com2: 115000/8/1/None"), or "" when none is open.
std::string MonitorSummaryFor(const session::SessionRecord& r, const platform::SerialPort* port);

class LineMonitorProcedure : public dialogs::DialogProcedure {
public:
    // `model` outlives the dialog: its mode and "Strip Bit 8" hold for the next opening.
    // `summary` gives the summary of the port in force, "" while none is open.
    LineMonitorProcedure(LineMonitor& model, base::Host& host,
                         std::function<std::string()> summary);

    // Opening: the controls show the model's options, then as for a port opened.
    void init(dialogs::DialogItems& d) override;
    // The mode radios, "Strip Bit 8", F1 and close (2).
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

    // 10 and 11: a byte received or sent. The lines are redrawn by the next tick, so a
    // flood of bytes costs one redraw a tick.
    void received(std::uint8_t b);
    void sent(std::uint8_t b);
    // 12: the port opened: both histories emptied, the summary written.
    void portOpened(dialogs::DialogItems& d);
    // 13: the line closed: the summary blanked.
    void portClosed(dialogs::DialogItems& d);
    // 14, every tick: the lamps (one that is off is greyed), the line errors polled since
    // the last tick (errorBits, platform::LineError), and the lines if bytes came.
    void tick(dialogs::DialogItems& d, const MonitorLamps& lamps, std::uint16_t errorBits);
    // 15: the port's settings changed: the summary rewritten.
    void settingsChanged(dialogs::DialogItems& d);
    // A character typed into the monitor: it takes none, so it beeps.
    void keyTyped();

    // F1: the window opens help for this context.
    std::function<void(int context)> onHelp;

private:
    void showLines(dialogs::DialogItems& d);
    void showMode(dialogs::DialogItems& d);

    LineMonitor& model_;
    base::Host& host_;
    std::function<std::string()> summary_;
    LineErrorLatch errors_;
    bool linesChanged_ = false;
};

} // namespace telvora::comm
