/*
 * Lists serial devices by reading sysfs tty entries and udev's by-id links under a given root.
 * FindSerialDevices first maps kernel names to by-id paths, then walks sys/class/tty, keeping
 * USB-named ttys, ttys with a by-id link and ttyS ports with a known UART type, if their /dev node
 * exists. For each it records the by-id name, reads maker, product, serial and ids from the
 * nearest USB ancestor, and tests read/write access. The list puts by-id devices first, then
 * orders by kernel name with numeric suffixes in order.
 */
#include "platform/serial_devices.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <unistd.h>

namespace telvora::platform {

namespace fs = std::filesystem;

namespace {

// One line of a sysfs attribute, without its newline; bounded.
std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    // Lines are cut to 128 bytes and lose trailing carriage returns and blanks; an unreadable or
    // empty file gives an empty string.
    if (line.size() > 128) line.resize(128);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.rfind(prefix, 0) == 0;
}

// A ttyS port is real when its driver knows a UART type (0 = PORT_UNKNOWN: nothing there).
bool realUart(const fs::path& classDir) {
    const std::string type = attribute(classDir / "type");
    // An empty or unreadable type file also counts as no UART.
    return !type.empty() && type != "0";
}

// The USB device above the tty: the first ancestor that names its vendor.
void describeUsb(const fs::path& classDir, SerialDevice& d) {
    std::error_code ec;
    fs::path at = fs::canonical(classDir / "device", ec);
    // Looks at the resolved device directory and at most three parents, stopping at the root or on
    // a filesystem error.
    for (int up = 0; !ec && up < 4 && !at.empty() && at != at.root_path();
         ++up, at = at.parent_path()) {
        if (!fs::exists(at / "idVendor", ec)) continue;
        d.manufacturer = attribute(at / "manufacturer");
        d.product = attribute(at / "product");
        d.serial = attribute(at / "serial");
        d.usbId = attribute(at / "idVendor") + ":" + attribute(at / "idProduct");
        return;
    }
}

// Kernel name -> "/dev/serial/by-id/NAME" for every link udev made.
std::map<std::string, std::string> byIdNames(const fs::path& root) {
    std::map<std::string, std::string> names;
    std::error_code ec;
    const fs::path dir = root / "dev/serial/by-id";
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code lec;
        const fs::path target = fs::read_symlink(e.path(), lec);
        if (lec) continue;
        // The key is the link target's last part, e.g. "../../ttyUSB0" gives "ttyUSB0"; a missing
        // directory leaves the map empty.
        const std::string name = target.filename().string();
        auto [it, fresh] = names.emplace(name, "/dev/serial/by-id/" + e.path().filename().string());
        // Two links to one device (seldom): the first by name, so the choice is stable.
        if (!fresh)
            it->second = std::min(it->second, "/dev/serial/by-id/" + e.path().filename().string());
    }
    return names;
}

// "ttyS10" after "ttyS9".
bool kernelOrder(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        // For "ttyS10" the last non-digit is at index 3, so the prefix is "ttyS" and the digit
        // count 2; fewer digits sort first, so ttyS9 comes before ttyS10.
        std::size_t digits = s.find_last_not_of("0123456789") + 1;
        return std::pair{s.substr(0, digits), s.size() - digits};
    };
    auto [pa, na] = split(a);
    auto [pb, nb] = split(b);
    if (pa != pb) return pa < pb;
    if (na != nb) return na < nb;
    return a < b;
}

} // namespace

std::string SerialDevice::description() const {
    std::string d = manufacturer;
    if (!product.empty()) d += (d.empty() ? "" : " ") + product;
    // Without maker or product, the kernel prefix picks a generic text.
    if (d.empty()) d = startsWith(kernelName, "ttyS") ? "serial port" : "USB serial device";
    if (!serial.empty()) d += " (serial " + serial + ")";
    return d;
}

std::vector<SerialDevice> FindSerialDevices(const fs::path& root) {
    const auto byId = byIdNames(root);
    std::vector<SerialDevice> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / "sys/class/tty", ec)) {
        const std::string name = e.path().filename().string();
        const bool usb = startsWith(name, "ttyUSB") || startsWith(name, "ttyACM");
        const auto id = byId.find(name);
        if (!usb && id == byId.end() && !(startsWith(name, "ttyS") && realUart(e.path()))) continue;
        SerialDevice d;
        d.kernelName = name;
        d.device = "/dev/" + name;
        std::error_code dec;
        if (!fs::exists(root / ("dev/" + name), dec)) continue; // gone, or not made yet
        if (id != byId.end()) d.byId = id->second;
        describeUsb(e.path(), d);
        // Access is tested on the path under root, while device keeps the plain /dev path.
        d.accessible = ::access((root / ("dev/" + name)).c_str(), R_OK | W_OK) == 0;
        found.push_back(std::move(d));
    }
    std::sort(found.begin(), found.end(), [](const SerialDevice& a, const SerialDevice& b) {
        if (a.byId.empty() != b.byId.empty()) return !a.byId.empty();
        return kernelOrder(a.kernelName, b.kernelName);
    });
    return found;
}

} // namespace telvora::platform
