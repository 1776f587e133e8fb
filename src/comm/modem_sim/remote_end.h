// The far end of a call the built-in modem places: any port kind the program opens itself
// ("exec:COMMAND" on a pty, "telnet:HOST[:PORT]", "ssh:[USER@]HOST[:PORT]") or a plain TCP
// connection ("host:port", bytes as they are, no telnet). All are serial ports to the
// modem: bytes both ways, carrier while the far end is there.
#pragma once
#include "platform/open_result.h"

#include <string>
#include <string_view>

namespace telvora::comm::modem {

platform::OpenResult OpenRemoteEnd(const std::string& target, const platform::LineSettings& s);

// True for the targets that name a port kind of their own (as against "host:port").
bool IsPortKindTarget(std::string_view target);

} // namespace telvora::comm::modem
