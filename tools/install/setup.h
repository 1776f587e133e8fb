// Turns the command line into what a run needs: the drive map, the source directory and
// the default passwords from the settings file.
#pragma once
#include "installer.h"
#include "options.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace telvora::install {

struct SetupResult {
    bool ok = false;
    InstallSetup setup;
    std::string error;
};

// exeDir: the installer's own directory (the default source, and where the shipped
// settings file is looked for); dataDirFromBin: the data directory relative to it.
SetupResult buildSetup(const Options& o, const std::filesystem::path& exeDir,
                       std::string_view dataDirFromBin);

} // namespace telvora::install
