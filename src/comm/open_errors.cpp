// Port open failures.
#include "comm/open_errors.h"

#include "shell/string_table.h"

#include <cerrno>
#include <cstring>

namespace telvora::comm {

OpenFailure ClassifyOpenError(int sysError) {
    switch (sysError) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTTY: return OpenFailure::NotPresent;
    case ENOMEM: return OpenFailure::NoMemory;
    case EBUSY:
    case EWOULDBLOCK: return OpenFailure::AlreadyOpen;
    case EACCES:
    case EPERM: return OpenFailure::PermissionDenied;
    default: return OpenFailure::Other;
    }
}

OpenErrorMessage OpenErrorText(int sysError, const std::string& portName,
                               const std::string& device) {
    OpenErrorMessage m;
    switch (ClassifyOpenError(sysError)) {
    case OpenFailure::NotPresent: m.textId = kTextNotPresent; break;
    case OpenFailure::NoMemory: m.textId = kTextNoMemory; break;
    case OpenFailure::AlreadyOpen: m.textId = kTextAlreadyOpen; break;
    case OpenFailure::PermissionDenied: m.textId = kTextPermissionDenied; break;
    case OpenFailure::Other: m.textId = kTextCannotOpenPort; break;
    }
    m.extra = portName + " (" + device + ": " + std::strerror(sysError) + ")";
    return m;
}

void ShowOpenError(shell::Host& host, int sysError, const std::string& portName,
                   const std::string& device) {
    const OpenErrorMessage m = OpenErrorText(sysError, portName, device);
    host.messageBox(shell::BoxKind::Ok, m.textId,
                    shell::lineBreaks(shell::composeMessage(m.textId, m.extra)));
}

} // namespace telvora::comm
