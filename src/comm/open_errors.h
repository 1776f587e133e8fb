// The message a failed port open shows. Every message names the port and the device and
// gives the system's reason; the platform layer has already classified the failure.
#pragma once
#include "base/host.h"
#include "platform/open_result.h"

#include <string>

namespace telvora::comm {

// Message numbers of the port texts.
enum CommText : int {
    kTextUnableToSetState = 1582, // "Unable to set Communication State"
    kTextNotPresent = 1585,       // "Hardware is not Present^        "
    kTextNoMemory = 1586,         // "Not Enough Memory to ^allocate communination buffers^"
    kTextAlreadyOpen = 1587,      // "Communication Port is already open^         "
    kTextPermissionDenied = 4070, // no permission: the "dialout" group
    kTextCannotOpenPort = 4071,   // any other failure
};

struct OpenErrorMessage {
    int textId = 0;
    std::string extra; // "COM2 (/dev/ttyS1: Device or resource busy)"
    // The box text: the string, then extra, whole (a long device name keeps its reason).
    std::string text() const;
};
OpenErrorMessage OpenErrorText(const platform::OpenError& error, const std::string& portName);

// Shows the message box for a failed open.
void ShowOpenError(base::Host& host, const platform::OpenError& error, const std::string& portName);

} // namespace telvora::comm
