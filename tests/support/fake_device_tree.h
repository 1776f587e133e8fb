// A sysfs and /dev of a test's own, laid out as the kernel and udev lay them out: USB
// serial adapters with their USB device above them, UARTs with a type, ttys that are no
// serial ports, and the /dev/serial/by-id links.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

namespace telvora::test {

class FakeDeviceTree {
public:
    explicit FakeDeviceTree(const std::string& name)
        : root_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "sys/class/tty");
        std::filesystem::create_directories(root_ / "dev/serial/by-id");
    }
    ~FakeDeviceTree() { std::filesystem::remove_all(root_); }
    const std::filesystem::path& root() const { return root_; }

    // A USB adapter: the device node, its tty class entry, the USB device's attributes
    // two levels above the tty's device, and a by-id link when byId is given.
    void plugUsb(const std::string& tty, const std::string& maker, const std::string& product,
                 const std::string& serial, const std::string& byId) {
        namespace fs = std::filesystem;
        const fs::path usb = root_ / "sys/devices/pci0000:00/usb1" / ("1-" + tty);
        const fs::path port = usb / ("1-" + tty + ":1.0") / tty;
        fs::create_directories(port);
        put(usb / "manufacturer", maker);
        put(usb / "product", product);
        put(usb / "serial", serial);
        put(usb / "idVendor", "0403");
        put(usb / "idProduct", "6001");
        fs::create_directories(root_ / "sys/class/tty" / tty);
        fs::create_directory_symlink(fs::relative(port, root_ / "sys/class/tty" / tty),
                                     root_ / "sys/class/tty" / tty / "device");
        put(root_ / "dev" / tty, "");
        if (!byId.empty()) fs::create_symlink("../../" + tty, root_ / "dev/serial/by-id" / byId);
    }
    void unplug(const std::string& tty) {
        namespace fs = std::filesystem;
        fs::remove_all(root_ / "sys/class/tty" / tty);
        fs::remove(root_ / "dev" / tty);
        for (const auto& e : fs::directory_iterator(root_ / "dev/serial/by-id"))
            if (fs::read_symlink(e.path()).filename() == tty) fs::remove(e.path());
    }
    // A ttyS port; type 0 is a port with no UART behind it.
    void addUart(const std::string& tty, int type) {
        std::filesystem::create_directories(root_ / "sys/class/tty" / tty);
        put(root_ / "sys/class/tty" / tty / "type", std::to_string(type));
        put(root_ / "dev" / tty, "");
    }
    // A tty that is no serial port (a console, a virtual terminal).
    void addOtherTty(const std::string& tty) {
        std::filesystem::create_directories(root_ / "sys/class/tty" / tty);
        put(root_ / "dev" / tty, "");
    }

private:
    static void put(const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p) << text << (text.empty() ? "" : "\n");
    }
    std::filesystem::path root_;
};

} // namespace telvora::test
