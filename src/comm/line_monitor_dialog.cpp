// The line monitor dialog procedure.
#include "comm/line_monitor_dialog.h"

#include "base/host.h"
#include "platform/charset.h"
#include "session/session_limits.h"

namespace telvora::comm {

// Without a port, the empty summary blanks the field wherever it is written.
std::string MonitorSummaryFor(const session::SessionRecord& r, const platform::SerialPort* port) {
    if (!port) return {};
    return MonitorSummary(session::PortIndex(r), session::BaudIndex(r), port->settings());
}

LineMonitorProcedure::LineMonitorProcedure(LineMonitor& model, base::Host& host,
                                           std::function<std::string()> summary)
    : model_(model), host_(host), summary_(std::move(summary)) {}

// showMode runs before the lines are drawn, and portOpened last, so the first drawing already uses
// the model's mode and both histories start empty.
void LineMonitorProcedure::init(dialogs::DialogItems& d) {
    showMode(d);
    d.setChecked(kMonitorStripBit8, model_.stripBit8());
    // The lamps are greyed until the first tick reads the lines.
    tick(d, MonitorLamps{}, 0);
    d.setText(kMonitorLastError, "");
    portOpened(d);
}

void LineMonitorProcedure::command(dialogs::DialogItems& d, int id, dialogs::Notify what) {
    // Help is handled for any control and before the Clicked filter, so F1 never reaches the
    // switch.
    if (what == dialogs::Notify::Help) {
        if (onHelp) onHelp(kMonitorCommand);
        return;
    }
    if (what != dialogs::Notify::Clicked) return;
    switch (id) {
    case kMonitorAscii:
    case kMonitorHex:
        // Either radio sets the mode from which id was clicked; the lines are redrawn at once
        // instead of waiting for a tick, because no byte may arrive to set the flag.
        model_.setMode(id == kMonitorHex ? MonitorMode::Hex : MonitorMode::Text);
        showMode(d);
        showLines(d);
        break;
    // The box's state is read after the click; bytes already in the histories keep their bit 7.
    case kMonitorStripBit8: model_.setStripBit8(d.checked(kMonitorStripBit8)); break;
    case dialogs::IdCancel: d.end(dialogs::IdCancel); break;
    default: break;
    }
}

void LineMonitorProcedure::received(std::uint8_t b) {
    model_.received(b);
    // Only the flag is set here; tick does the drawing, so a burst of bytes is drawn once.
    linesChanged_ = true;
}

void LineMonitorProcedure::sent(std::uint8_t b) {
    model_.sent(b);
    linesChanged_ = true;
}

void LineMonitorProcedure::portOpened(dialogs::DialogItems& d) {
    model_.reset();
    showLines(d);
    d.setText(kMonitorSummary, summary_ ? summary_() : std::string());
}

// The histories are left in place; only portOpened empties them.
void LineMonitorProcedure::portClosed(dialogs::DialogItems& d) {
    d.setText(kMonitorSummary, "");
}

void LineMonitorProcedure::settingsChanged(dialogs::DialogItems& d) {
    d.setText(kMonitorSummary, summary_ ? summary_() : std::string());
}

void LineMonitorProcedure::tick(dialogs::DialogItems& d, const MonitorLamps& lamps,
                                std::uint16_t errorBits) {
    d.setEnabled(kMonitorDcd, lamps.dcd);
    d.setEnabled(kMonitorCts, lamps.cts);
    d.setEnabled(kMonitorRts, lamps.rts);
    d.setEnabled(kMonitorXoffHold, lamps.xoffHold);
    d.setEnabled(kMonitorXoffSent, lamps.xoffSent);
    // The latch is driven once per tick with monitorOpen true, so an error text stays on show for
    // nine ticks, and errors during that time are dropped.
    const LineErrorLatch::Pass pass = errors_.onReceivePass(errorBits, true);
    if (pass.clearField) d.setText(kMonitorLastError, "");
    if (!pass.show.empty()) d.setText(kMonitorLastError, pass.show);
    // Bytes from before this tick are drawn once; showLines clears the flag.
    if (linesChanged_) showLines(d);
}

void LineMonitorProcedure::keyTyped() {
    host_.beep();
}

// The histories hold line bytes; the controls show them as the PC character set does.
void LineMonitorProcedure::showLines(dialogs::DialogItems& d) {
    // Rendered lines can hold bytes of 128 and above (passed through in text mode, or made by the
    // caret pairs), so they are converted rather than used as UTF-8.
    d.setText(kMonitorReceived, platform::cp437ToUtf8(model_.receivedLine()));
    d.setText(kMonitorSent, platform::cp437ToUtf8(model_.sentLine()));
    linesChanged_ = false;
}

void LineMonitorProcedure::showMode(dialogs::DialogItems& d) {
    d.setChecked(kMonitorAscii, model_.mode() == MonitorMode::Text);
    d.setChecked(kMonitorHex, model_.mode() == MonitorMode::Hex);
}

} // namespace telvora::comm
