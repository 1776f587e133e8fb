// Mapping of open failures to the kinds the program reports.
#include "platform/open_result.h"

#include <cerrno>
#include <cstring>

namespace telvora::platform {

// Several errnos fold into one kind; any errno not listed, 0 included, becomes Other.
static OpenErrorKind kindOf(int errnum) {
    switch (errnum) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
    case ENOTDIR: return OpenErrorKind::NotPresent;
    case EBUSY:
    case EWOULDBLOCK: return OpenErrorKind::AlreadyOpen;
    case ENOMEM: return OpenErrorKind::NoMemory;
    case EACCES:
    case EPERM: return OpenErrorKind::PermissionDenied;
    default: return OpenErrorKind::Other;
    }
}

// The reason starts as the system's text for errnum and is then reworded or extended by kind, so a
// caller gets kind, device, errno and text in one value.
OpenError openErrorFromErrno(int errnum, const std::string& device) {
    OpenError e;
    e.kind = kindOf(errnum);
    e.device = device;
    e.errnum = errnum;
    e.reason = std::strerror(errnum);
    // A lock taken without waiting is refused with EWOULDBLOCK, whose system text does not say the
    // device is held; EBUSY keeps its own text.
    if (e.kind == OpenErrorKind::AlreadyOpen && errnum == EWOULDBLOCK)
        e.reason = "the device is locked by another program";
    if (e.kind == OpenErrorKind::PermissionDenied)
        e.reason += " (serial devices belong to the \"dialout\" group: add your user to it, "
                    "e.g. \"sudo usermod -aG dialout $USER\", then log in again)";
    return e;
}

// errnum stays 0 and port stays empty, so the result tests false.
OpenResult openFailure(OpenErrorKind kind, const std::string& device, std::string reason) {
    OpenResult r;
    r.error.kind = kind;
    r.error.device = device;
    r.error.reason = std::move(reason);
    return r;
}

} // namespace telvora::platform
