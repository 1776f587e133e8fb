// Dispatch of device names to port kinds.
#include "platform/port_factory.h"

#include "platform/exec_port.h"
#include "platform/ssh_command.h"
#include "platform/telnet_port.h"
#include "platform/termios_port.h"

namespace telvora::platform {

namespace {

constexpr std::string_view kExec = "exec:", kTelnet = "telnet:", kSsh = "ssh:";

// Specs that SshArguments refuses fail as NotPresent; otherwise the words are run as an exec
// command line, e.g. "ssh:user@host:2222" gives "ssh -p 2222 user@host".
OpenResult openSsh(const std::string& deviceSpec, const LineSettings& settings) {
    const auto args = SshArguments(std::string_view(deviceSpec).substr(kSsh.size()));
    if (!args) return openFailure(OpenErrorKind::NotPresent, deviceSpec, "not [user@]host[:port]");
    // The words are plain names (no blanks, quotes or backslashes): joined, they split back
    // into the same vector.
    std::string command;
    for (const auto& a : *args)
        command += (command.empty() ? "" : " ") + a;
    OpenResult r = ExecPort::open(command, settings);
    // On failure the message names what the user typed, not the joined ssh command.
    if (!r) r.error.device = deviceSpec;
    return r;
}

} // namespace

// Prefixes are tested before the empty check, and the text after a prefix is passed on as it is;
// only a name with no known prefix reaches TermiosPort, e.g. "/dev/ttyUSB0".
OpenResult openPort(const std::string& deviceSpec, const LineSettings& settings) {
    const std::string_view device = deviceSpec;
    if (device.starts_with(kExec)) return ExecPort::open(device.substr(kExec.size()), settings);
    if (device.starts_with(kTelnet))
        return TelnetPort::open(device.substr(kTelnet.size()), settings);
    if (device.starts_with(kSsh)) return openSsh(deviceSpec, settings);
    if (deviceSpec.empty())
        return openFailure(OpenErrorKind::NotPresent, deviceSpec, "no device named");
    return TermiosPort::open(deviceSpec, settings);
}

// True only for names that start with exec: or telnet:; a device path gives false.
bool CarrierIsTheFarEnd(std::string_view portName) {
    return portName.starts_with(kExec) || portName.starts_with(kTelnet);
}

} // namespace telvora::platform
