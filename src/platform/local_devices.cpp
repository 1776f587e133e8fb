// Serial devices and the login shell.
#include "platform/local_devices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace telvora::platform {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> sortedEntries(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<std::string> findSerialDevices(const std::string& devDir) {
    std::vector<std::string> found;
    std::set<fs::path> named; // the devices a stable link already stands for
    std::error_code ec;
    for (const fs::path& link : sortedEntries(fs::path(devDir) / "serial" / "by-id")) {
        const fs::path target = fs::canonical(link, ec);
        if (ec) continue; // a dangling link: the device has gone
        named.insert(target);
        found.push_back(link.string());
    }
    for (const fs::path& dev : sortedEntries(devDir)) {
        const std::string name = dev.filename().string();
        if (!name.starts_with("ttyUSB") && !name.starts_with("ttyACM")) continue;
        if (!named.contains(fs::canonical(dev, ec)) || ec) found.push_back(dev.string());
    }
    return found;
}

std::string loginShell() {
    if (const char* s = std::getenv("SHELL"); s && *s) return s;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell && *pw->pw_shell)
        return pw->pw_shell;
    return "/bin/sh";
}

} // namespace telvora::platform
