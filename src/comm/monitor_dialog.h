// The line monitor dialog's procedure ("MONITOR", modeless): shows the LineMonitor model
// by control id. The owner tells it what happened on the line (port opened, bytes,
// disconnect, settings changed, tick, line error) and it updates the controls.
#pragma once
#include "comm/line_errors.h"
#include "comm/line_monitor.h"
#include "dialogs/dialog_items.h"

#include <string>

namespace telvora::comm {

namespace monitor_ids {
inline constexpr int Received = 100, Sent = 101, Summary = 102, Dcd = 105, Cts = 106, Rts = 107,
                     XoffHold = 108, XoffSent = 109, Ascii = 50, Hex = 51, StripBit8 = 52,
                     LastError = 200;
}

class MonitorProcedure : public dialogs::DialogProcedure {
public:
    explicit MonitorProcedure(LineMonitor& model) : model_(model) {}

    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

    // Port opened (histories emptied) or its settings changed; summary from MonitorSummary.
    void portOpened(dialogs::DialogItems& d, const std::string& summary);
    void settingsChanged(dialogs::DialogItems& d, const std::string& summary);
    void disconnected(dialogs::DialogItems& d);
    // Bytes were added to the model: redraw both lines.
    void refresh(dialogs::DialogItems& d);
    // Every tick: a lamp that is off is shown greyed.
    void tick(dialogs::DialogItems& d, const MonitorLamps& lamps);
    void lineError(dialogs::DialogItems& d, const LineErrorLatch::Pass& pass);

    // Characters the line controls show (control width / character width).
    int visibleChars = 26;
    bool closed = false;
    bool helpRequested = false;

private:
    LineMonitor& model_;
};

} // namespace telvora::comm
