/*
 * Lets the user set what stands behind the four COM ports, filling the edits from a list of
 * scanned serial devices or from typed lines. ports_ holds the four lines from construction until
 * OK overwrites them from the edits. devices_ and shown_ keep the last scan, so rescan can skip
 * redrawing when nothing has changed. A list index is valid only for devices_, never for the
 * placeholder line shown when the scan is empty.
 */
#include "comm/ports_dialog.h"

#include "comm/port_map.h"

namespace telvora::comm {

namespace {

// Spaces and tabs are stripped at both ends, and an all-blank string becomes empty.
std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

PortsDialog::PortsDialog(Ports ports, Scan scan)
    : ports_(std::move(ports)), scan_(std::move(scan)) {}

std::string PortsDialog::Shown(const platform::SerialDevice& dev) {
    std::string line = dev.kernelName;
    // The kernel name is padded to at least 9 characters and always at least one space more than
    // its length. "ttyS0" becomes 9 characters, and a 12-character name gets a single space.
    line.resize(std::max<std::size_t>(line.size() + 1, 9), ' ');
    line += dev.description();
    if (!dev.accessible) line += "  [no permission]";
    return line;
}

void PortsDialog::init(dialogs::DialogItems& d) {
    for (int i = 0; i < 4; ++i)
        d.setText(ports_ids::FirstPort + i, ports_[i]);
    rescan(d);
}

void PortsDialog::rescan(dialogs::DialogItems& d) {
    // Without a scan function the scan counts as empty.
    auto now = scan_ ? scan_() : std::vector<platform::SerialDevice>{};
    std::vector<std::string> shown;
    for (const auto& dev : now)
        shown.push_back(Shown(dev));
    // An unchanged non-empty list returns early and keeps the user's selection. An empty one is
    // redrawn on every rescan.
    if (shown == shown_ && !shown_.empty()) return;
    const int was = d.selection(ports_ids::Devices);
    // The selected device's stable name is kept before devices_ is replaced, so the same device
    // can be reselected at its new position.
    const std::string kept =
        was >= 0 && was < static_cast<int>(devices_.size()) ? devices_[was].stableName() : "";
    devices_ = std::move(now);
    shown_ = shown;
    // The placeholder goes only into the list control; devices_ stays empty, so no index ever
    // reaches it.
    if (shown.empty()) shown.push_back("(no serial devices found)");
    d.setListItems(ports_ids::Devices, shown);
    // The first device is the default. When the kept name appears, the last match wins.
    int select = devices_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].stableName() == kept) select = static_cast<int>(i);
    d.setSelection(ports_ids::Devices, select);
    for (int i = 0; i < 4; ++i)
        d.setEnabled(ports_ids::FirstUse + i, !devices_.empty());
    showDetails(d);
}

void PortsDialog::showDetails(dialogs::DialogItems& d) {
    const int i = d.selection(ports_ids::Devices);
    // An invalid selection, including the placeholder line, shows the typing hint instead of
    // device details.
    if (i < 0 || i >= static_cast<int>(devices_.size())) {
        d.setText(ports_ids::Details, "Plug in a device, or type a line: exec:COMMAND, modem:, "
                                      "telnet:HOST[:PORT], ssh:[USER@]HOST[:PORT]");
        return;
    }
    const auto& dev = devices_[i];
    std::string text = dev.stableName();
    if (!dev.usbId.empty()) text += "  [USB " + dev.usbId + "]";
    if (!dev.accessible)
        text += "  Permission denied: add your user to the \"dialout\" group and log in again.";
    d.setText(ports_ids::Details, text);
}

void PortsDialog::command(dialogs::DialogItems& d, int id, dialogs::Notify what) {
    // Help is handled before any control id is looked at.
    if (what == dialogs::Notify::Help) {
        if (onHelp) onHelp(kPortsHelp);
        return;
    }
    if (id == ports_ids::Devices && what == dialogs::Notify::SelectionChanged) {
        showDetails(d);
    } else if (id >= ports_ids::FirstUse && id < ports_ids::FirstUse + 4 &&
               what == dialogs::Notify::Clicked) {
        const int i = d.selection(ports_ids::Devices);
        if (i >= 0 && i < static_cast<int>(devices_.size()))
            d.setText(id - ports_ids::FirstUse + ports_ids::FirstPort, devices_[i].stableName());
    } else if (id == ports_ids::Ok && what == dialogs::Notify::Clicked) {
        for (int i = 0; i < 4; ++i) {
            ports_[i] = trimmed(d.text(ports_ids::FirstPort + i));
            // A blank edit stores the default device for its index, so result() never holds an
            // empty line.
            if (ports_[i].empty()) ports_[i] = DefaultPortDevice(i); // as an unset key reads
        }
        d.end(dialogs::IdOk);
    } else if (id == ports_ids::Cancel && what == dialogs::Notify::Clicked) {
        d.end(dialogs::IdCancel);
    }
}

} // namespace telvora::comm
