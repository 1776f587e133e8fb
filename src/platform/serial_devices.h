// The serial devices this machine has, as the kernel shows them: USB adapters (ttyUSB*,
// ttyACM*) with their maker, product and serial number, the ttyS* that have a UART behind
// them (most have none), and the stable names udev gives under /dev/serial/by-id. Read
// under a root directory, so a test can lay out a sysfs and /dev of its own.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace telvora::platform {

struct SerialDevice {
    std::string kernelName; // "ttyUSB0"
    std::string device;     // "/dev/ttyUSB0"
    std::string byId;       // "/dev/serial/by-id/usb-FTDI_..."; empty when udev gave none
    std::string manufacturer, product, serial, usbId; // usbId "0403:6001"; empty when unknown
    bool accessible = true; // this user may open it for reading and writing

    // The name to keep in the settings: the by-id name when there is one (it survives
    // re-plugging into another socket), else the device.
    const std::string& stableName() const { return byId.empty() ? device : byId; }
    // "Maker Product (serial ABC)" or "serial port" for a UART.
    std::string description() const;
};

// Devices under `root` (normally "/"), by-id ones first, then by kernel name.
std::vector<SerialDevice> FindSerialDevices(const std::filesystem::path& root = "/");

} // namespace telvora::platform
