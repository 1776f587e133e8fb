// System > Communication Ports (dialog PORTS): the serial devices this machine has, kept
// current while the dialog is open (the caller re-scans now and then), and what stands
// behind COM1..COM4: a device chosen from the list (kept by its stable by-id name when it
// has one) or a line typed in ("exec:COMMAND", "modem:", "telnet:HOST[:PORT]",
// "ssh:[USER@]HOST[:PORT]", a device path). OK hands the four back; the caller saves them.
#pragma once
#include "dialogs/dialog_items.h"
#include "platform/serial_devices.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace telvora::comm {

namespace ports_ids {
inline constexpr int Devices = 401;
inline constexpr int Details = 402;
inline constexpr int FirstPort = 411; // edits COM1..COM4: 411..414
inline constexpr int FirstUse = 421;  // "Use" buttons beside them: 421..424
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
} // namespace ports_ids

inline constexpr int kPortsHelp = 530;

class PortsDialog : public dialogs::DialogProcedure {
public:
    using Ports = std::array<std::string, 4>;
    using Scan = std::function<std::vector<platform::SerialDevice>()>;

    PortsDialog(Ports ports, Scan scan);

    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;
    // Looks again; the list changes only when the devices did, and the selection stays on
    // the same device while it is there.
    void rescan(dialogs::DialogItems& d);

    const Ports& result() const { return ports_; }
    const std::vector<platform::SerialDevice>& devices() const { return devices_; }
    std::function<void(int)> onHelp; // F1: the help context to open

    // A device as its list line shows it.
    static std::string Shown(const platform::SerialDevice& dev);

private:
    void showDetails(dialogs::DialogItems& d);

    Ports ports_;
    Scan scan_;
    std::vector<platform::SerialDevice> devices_;
    std::vector<std::string> shown_;
};

} // namespace telvora::comm
