// Setting up a new user's folders, settings and first sessions.
#include "shell/first_start.h"

#include "platform/ini_file.h"
#include "platform/local_devices.h"
#include "platform/serial_devices.h"
#include "session/session_file.h"
#include "shell/settings_file.h"
#include "shell/system_defaults.h"

#include <array>
#include <filesystem>

namespace telvora::shell {

namespace {

namespace fs = std::filesystem;

// Record values written into every session made here.
constexpr int kVt102 = 4;
constexpr int kBaud115200 = 9;

// COM ports the settings file maps already are the user's; the others are free.
std::array<bool, 4> mappedPorts(const std::string& settingsPath) {
    // If the settings file cannot be loaded, all four ports count as free. A port counts as mapped
    // when its COMn entry is non-empty.
    std::array<bool, 4> mapped{};
    auto ini = platform::IniFile::load(settingsPath);
    for (int i = 0; ini && i < 4; ++i)
        mapped[std::size_t(i)] =
            ini->get(kPortsSection, "COM" + std::to_string(i + 1)).value_or("") != "";
    return mapped;
}

// connectLocal is set so the session starts on line without dialing.
session::SessionRecord localSession(int portIndex, const std::string& notes) {
    session::SessionRecord r;
    r.portIndex = std::int16_t(portIndex);
    r.connectLocal = 1;
    r.emulation = kVt102;
    session::SetText(r.notes, notes);
    return r;
}

} // namespace

FirstStart setUpFirstStart(const std::string& settingsPath, ProgramSettings settings,
                           const FirstStartMachine& machine) {
    FirstStart out;
    ProgramSettings s = withPerUserDirectories(std::move(settings));
    // Every folder is made before any file is written, and the first failure returns with ok false
    // and a reason.
    for (const std::string& dir : {*s.tfsDir, s.downloadDir, s.macroDir, s.captureDir}) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        // create_directories does not fail on a path that already exists, so is_directory is what
        // catches a plain file standing in the way.
        if (ec || !fs::is_directory(dir, ec)) {
            out.reason = dir + ": " + (ec ? ec.message() : "not a directory");
            return out;
        }
    }
    const std::array<bool, 4> mapped = mappedPorts(settingsPath);
    std::array<bool, 4> taken = mapped;
    // Returns the lowest port that is not yet taken and marks it taken, or -1 once all four are
    // used. For example, with COM1 and COM3 mapped, successive calls give 1, then 3, then -1.
    auto freePort = [&taken]() -> int {
        for (int i = 0; i < 4; ++i)
            if (!taken[std::size_t(i)]) return taken[std::size_t(i)] = true, i;
        return -1;
    };
    std::vector<std::pair<std::string, session::SessionRecord>> sessions;
    // The local shell gets the first free port; if all four are already mapped, no local shell
    // session is made.
    if (const int port = freePort(); port >= 0) {
        s.ports[std::size_t(port)] = "exec:" + machine.shell;
        sessions.emplace_back(kLocalShellSession, localSession(port, "Local shell"));
    }
    for (const std::string& device : machine.devices) {
        int port = -1;
        for (int i = 0; i < 4 && port < 0; ++i)
            if (mapped[std::size_t(i)] && s.ports[std::size_t(i)] == device) port = i;
        if (port < 0 && (port = freePort()) < 0) break; // four COM ports, no more
        s.ports[std::size_t(port)] = device;
        session::SessionRecord r = localSession(port, device);
        r.baudIndex[std::size_t(port)] = kBaud115200; // what consoles and boards use
        sessions.emplace_back(fs::path(device).filename().string() + ".tsf", r);
    }
    for (const auto& [name, record] : sessions) {
        const fs::path file = fs::path(*s.tfsDir) / name;
        // A session file that fails to write is skipped and is left out of out.sessions.
        if (fs::exists(file)) continue; // never replace what the user has
        if (!session::WriteSessionFile(file.string(), record, {}, nullptr).ok()) continue;
        out.sessions.push_back(name);
    }
    // The settings are saved last. If that fails, ok stays false, but any session files already
    // written remain.
    if (!saveSettingsFile(settingsPath, s, &out.reason)) return out;
    out.ok = true;
    out.settings = std::move(s);
    return out;
}

// Uses the stable name of each serial device found.
FirstStart setUpFirstStart(const std::string& settingsPath, ProgramSettings settings) {
    std::vector<std::string> devices;
    for (const platform::SerialDevice& d : platform::FindSerialDevices())
        devices.push_back(d.stableName());
    return setUpFirstStart(settingsPath, std::move(settings),
                           {platform::loginShell(), std::move(devices)});
}

} // namespace telvora::shell
