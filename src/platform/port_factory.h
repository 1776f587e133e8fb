// Opening the line a port setting names: "exec:COMMAND" starts a program on a pty, anything
// else is a serial device or pty path.
#pragma once
#include "platform/open_result.h"

#include <functional>
#include <string>

namespace telvora::platform {

OpenResult openPort(const std::string& deviceSpec, const LineSettings& settings);

// The opener as a value, so callers can be given another one in tests (a memory line).
using PortOpener = std::function<OpenResult(const std::string&, const LineSettings&)>;

} // namespace telvora::platform
