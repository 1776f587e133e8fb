// Why a port did not open, and the message the user sees. Every message names the
// port and the device and gives the system's reason.
#pragma once
#include "shell/host.h"

#include <string>

namespace telvora::comm {

enum class OpenFailure { NotPresent, NoMemory, AlreadyOpen, PermissionDenied, Other };

// Message numbers of the port texts.
enum CommText : int {
    kTextUnableToSetState = 1582, // "Unable to set Communication State"
    kTextNotPresent = 1585,       // "Hardware is not Present^        "
    kTextNoMemory = 1586,         // "Not Enough Memory to ^allocate communination buffers^"
    kTextAlreadyOpen = 1587,      // "Communication Port is already open^         "
    kTextPermissionDenied = 4070, // no permission: the "dialout" group
    kTextCannotOpenPort = 4071,   // any other failure
};

OpenFailure ClassifyOpenError(int sysError);

struct OpenErrorMessage {
    int textId = 0;
    std::string extra; // "COM2 (/dev/ttyS1: Device or resource busy)"
};
OpenErrorMessage OpenErrorText(int sysError, const std::string& portName,
                               const std::string& device);

// Shows the message box for a failed open.
void ShowOpenError(shell::Host& host, int sysError, const std::string& portName,
                   const std::string& device);

} // namespace telvora::comm
