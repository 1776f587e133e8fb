// The outcome of opening a serial line: the port, or why it could not be opened. The kinds
// match the messages the program shows (hardware not present, not enough memory, already
// open) plus permission denied, which on Linux has its own cure (the "dialout" group).
#pragma once
#include "platform/serial_port.h"

#include <cstdint>
#include <memory>
#include <string>

namespace telvora::platform {

enum class OpenErrorKind : std::uint8_t {
    NotPresent,       // no such device (ENOENT, ENODEV, ENXIO, EIO, no UART behind it)
    AlreadyOpen,      // held by another program (EBUSY, or its lock is taken)
    NoMemory,         // ENOMEM
    PermissionDenied, // EACCES, EPERM
    Other,
};

struct OpenError {
    OpenErrorKind kind = OpenErrorKind::Other;
    std::string device; // as the user named it: "/dev/ttyS1", "exec:ssh host"
    std::string reason; // the system's text, e.g. "Device or resource busy"
    int errnum = 0;     // errno behind it, 0 when none
};

struct OpenResult {
    std::unique_ptr<SerialPort> port; // set on success
    OpenError error;                  // meaningful when port is empty
    explicit operator bool() const { return port != nullptr; }
};

// Classifies an errno from open/flock/ioctl and words the reason; permission problems get a
// hint about the "dialout" group.
OpenError openErrorFromErrno(int errnum, const std::string& device);

// An error with the given kind and text (no errno behind it).
OpenResult openFailure(OpenErrorKind kind, const std::string& device, std::string reason);

} // namespace telvora::platform
