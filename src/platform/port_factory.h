// Opening the line a port setting names: "exec:COMMAND" starts a program on a pty,
// "telnet:HOST[:PORT]" connects to a telnet server, "ssh:[USER@]HOST[:PORT]" runs the
// system's ssh client on a pty; anything else is a serial device or pty path.
#pragma once
#include "platform/open_result.h"

#include <functional>
#include <string>
#include <string_view>

namespace telvora::platform {

OpenResult openPort(const std::string& deviceSpec, const LineSettings& settings);

// The opener as a value, so callers can be given another one in tests (a memory line).
using PortOpener = std::function<OpenResult(const std::string&, const LineSettings&)>;

// True for a line whose carrier is the far end being there (a program that runs, a network
// connection): its going away ends the session like a lost carrier.
bool CarrierIsTheFarEnd(std::string_view portName);

} // namespace telvora::platform
