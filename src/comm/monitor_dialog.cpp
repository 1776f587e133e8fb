// Line monitor dialog procedure.
#include "comm/monitor_dialog.h"

#include "platform/charset.h"

namespace telvora::comm {

using dialogs::DialogItems;
using dialogs::Notify;

// Sets the radio pair and the strip box from the model and draws both lines. The lamps are then
// drawn from an empty MonitorLamps value, so every lamp control starts in a known state.
void MonitorProcedure::init(DialogItems& d) {
    d.setChecked(monitor_ids::Ascii, model_.mode() == MonitorMode::Text);
    d.setChecked(monitor_ids::Hex, model_.mode() == MonitorMode::Hex);
    d.setChecked(monitor_ids::StripBit8, model_.stripBit8());
    refresh(d);
    tick(d, {});
}

// Both radio ids share one branch: Hex selects hex mode and Ascii selects text, and the lines are
// redrawn because their form changed. StripBit8 only copies the box state into the model. Cancel
// sets `closed` before ending the dialog so the owner can see it. Any other id only records a Help
// notification.
void MonitorProcedure::command(DialogItems& d, int id, Notify what) {
    switch (id) {
    case monitor_ids::Ascii:
    case monitor_ids::Hex:
        model_.setMode(id == monitor_ids::Hex ? MonitorMode::Hex : MonitorMode::Text);
        refresh(d);
        break;
    case monitor_ids::StripBit8: model_.setStripBit8(d.checked(monitor_ids::StripBit8)); break;
    case dialogs::IdCancel:
        closed = true;
        d.end(dialogs::IdCancel);
        break;
    default:
        if (what == Notify::Help) helpRequested = true;
        break;
    }
}

void MonitorProcedure::portOpened(DialogItems& d, const std::string& summary) {
    // Clearing the model first means the redraw shows empty lines for the new port.
    model_.reset();
    refresh(d);
    d.setText(monitor_ids::Summary, summary);
}

void MonitorProcedure::settingsChanged(DialogItems& d, const std::string& summary) {
    d.setText(monitor_ids::Summary, summary);
}

void MonitorProcedure::disconnected(DialogItems& d) {
    d.setText(monitor_ids::Summary, "");
}

// Each history is cut to what visibleChars characters can show and converted from code page 437 to
// UTF-8 for the control.
void MonitorProcedure::refresh(DialogItems& d) {
    // The monitor font is the PC's OEM set.
    d.setText(monitor_ids::Received,
              platform::cp437ToUtf8(MonitorVisiblePart(model_.receivedLine(), visibleChars, 80)));
    d.setText(monitor_ids::Sent,
              platform::cp437ToUtf8(MonitorVisiblePart(model_.sentLine(), visibleChars, 80)));
}

// A true lamp enables its control and a false one greys it.
void MonitorProcedure::tick(DialogItems& d, const MonitorLamps& lamps) {
    d.setEnabled(monitor_ids::Dcd, lamps.dcd);
    d.setEnabled(monitor_ids::Cts, lamps.cts);
    d.setEnabled(monitor_ids::Rts, lamps.rts);
    d.setEnabled(monitor_ids::XoffHold, lamps.xoffHold);
    d.setEnabled(monitor_ids::XoffSent, lamps.xoffSent);
}

void MonitorProcedure::lineError(DialogItems& d, const LineErrorLatch::Pass& pass) {
    // clearField empties the field first, and a non-empty `show` then replaces it. A pass can
    // therefore clear the field, set it, or do both.
    if (pass.clearField) d.setText(monitor_ids::LastError, "");
    if (!pass.show.empty()) d.setText(monitor_ids::LastError, pass.show);
}

} // namespace telvora::comm
