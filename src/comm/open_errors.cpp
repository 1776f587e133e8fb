// Port open failures.
#include "comm/open_errors.h"

#include "base/string_table.h"

#include <cstring>

namespace telvora::comm {

std::string OpenErrorMessage::text() const {
    // The string-table text for textId is followed directly by extra, and the whole string goes
    // through base::lineBreaks.
    return base::lineBreaks(base::str(textId) + extra);
}

OpenErrorMessage OpenErrorText(const platform::OpenError& error, const std::string& portName) {
    using K = platform::OpenErrorKind;
    OpenErrorMessage m;
    switch (error.kind) {
    case K::NotPresent: m.textId = kTextNotPresent; break;
    case K::NoMemory: m.textId = kTextNoMemory; break;
    case K::AlreadyOpen: m.textId = kTextAlreadyOpen; break;
    case K::PermissionDenied: m.textId = kTextPermissionDenied; break;
    case K::Other: m.textId = kTextCannotOpenPort; break;
    }
    // Text 4070 already says what to do about permissions; the bare reason is enough.
    const std::string reason = error.kind == K::PermissionDenied && error.errnum != 0
                                   ? std::strerror(error.errnum)
                                   : error.reason;
    // Every kind gets the same extra part. For example, port "COM2", device "/dev/ttyS1" and
    // reason "Device or resource busy" give "COM2 (/dev/ttyS1: Device or resource busy)".
    m.extra = portName + " (" + error.device + ": " + reason + ")";
    return m;
}

void ShowOpenError(base::Host& host, const platform::OpenError& error,
                   const std::string& portName) {
    const OpenErrorMessage m = OpenErrorText(error, portName);
    // The box gets both the message number and the finished text.
    host.messageBox(base::BoxKind::Ok, m.textId, m.text());
}

} // namespace telvora::comm
