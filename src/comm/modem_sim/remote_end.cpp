/*
 * Opens the far end of a modem call from its target string: a port-kind prefix goes to the general
 * port opener, and anything else is opened as plain TCP.
 */
#include "comm/modem_sim/remote_end.h"

#include "platform/port_factory.h"
#include "platform/tcp_port.h"

namespace telvora::comm::modem {

bool IsPortKindTarget(std::string_view target) {
    return target.starts_with("exec:") || target.starts_with("telnet:") ||
           target.starts_with("ssh:");
}

platform::OpenResult OpenRemoteEnd(const std::string& target, const platform::LineSettings& s) {
    if (IsPortKindTarget(target)) return platform::openPort(target, s);
    return platform::TcpPort::open(target, target);
}

} // namespace telvora::comm::modem
