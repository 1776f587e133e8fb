// tvhost's command line. Passwords are never taken from it: they come from the start
// line file the installer writes.
//
//   tvhost --start BHOSTARO.BAT --drive C=DIR [--drive D=DIR ...] [--line DEVICE]
//          [--home C:\DIR]
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace telvora::tvhost {

struct HostOptions {
    std::filesystem::path startFile;
    std::vector<std::pair<char, std::filesystem::path>> drives;
    std::string line; // device; empty: the start line's port
    std::string home; // DOS path of the directory a logon starts in; empty: first drive's root
    bool help = false;
};

struct HostOptionsResult {
    bool ok = false;
    HostOptions options;
    std::string error;
};

HostOptionsResult parseHostOptions(const std::vector<std::string>& args);
std::string hostUsage();

} // namespace telvora::tvhost
