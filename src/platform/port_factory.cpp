// Dispatch of device names to port kinds.
#include "platform/port_factory.h"

#include "platform/exec_port.h"
#include "platform/termios_port.h"

namespace telvora::platform {

OpenResult openPort(const std::string& deviceSpec, const LineSettings& settings) {
    constexpr std::string_view kExec = "exec:";
    if (deviceSpec.starts_with(kExec))
        return ExecPort::open(std::string_view(deviceSpec).substr(kExec.size()), settings);
    if (deviceSpec.empty())
        return openFailure(OpenErrorKind::NotPresent, deviceSpec, "no device named");
    return TermiosPort::open(deviceSpec, settings);
}

} // namespace telvora::platform
