// Which device stands behind COM1..COM4: the settings file's [Ports] section maps each
// name to a serial device, a pty path or "exec:COMMAND"; a name it does not map uses the
// first four serial devices.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::comm {

// Reads one key of the [Ports] section ("COM1".."COM4"); nothing when it is not set.
using PortLookup = std::function<std::optional<std::string>(std::string_view key)>;

// The device for portIndex (any value but 0..2 is COM4); an empty entry counts as unset.
std::string PortDevice(int portIndex, const PortLookup& lookup);

// "/dev/ttyS0".."/dev/ttyS3".
std::string DefaultPortDevice(int portIndex);

} // namespace telvora::comm
