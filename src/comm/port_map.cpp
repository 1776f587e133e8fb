// COMn -> device.
#include "comm/port_map.h"

#include "comm/port_config.h"

namespace telvora::comm {

std::string DefaultPortDevice(int portIndex) {
    const std::string name = PortName(portIndex);
    // The port name's last digit minus one picks the device. Index 1 gives "/dev/ttyS1", and an
    // out-of-range index gives "/dev/ttyS3".
    return "/dev/ttyS" + std::to_string(name.back() - '1');
}

std::string PortDevice(int portIndex, const PortLookup& lookup) {
    if (lookup)
        if (auto device = lookup(PortName(portIndex)); device && !device->empty()) return *device;
    return DefaultPortDevice(portIndex);
}

} // namespace telvora::comm
