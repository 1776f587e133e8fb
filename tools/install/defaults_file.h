// The settings file shipped with the installer that holds the default passwords it
// offers, so no password is built into the program. INI text:
//
//   [Defaults]
//   SuperUserPassword=PLUMB
//   RestrictedUserPassword=GATEKEEP
//
// Sections and keys are matched without regard to case; "#" and ";" start comment lines;
// other keys are ignored. Both keys must be present; a value may be empty. Values are
// DOS text (letters, digits, ":" and "\"; letters upper-cased), at most 8 characters.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::install {

inline constexpr const char* kDefaultsFileName = "tvhostinst.ini";
inline constexpr std::size_t kPasswordMax = 8;

struct Defaults {
    std::string superPassword;
    std::string restrictedPassword;
};

struct DefaultsResult {
    bool ok = false;
    Defaults values;
    std::string error; // what is wrong, when !ok
};

DefaultsResult parseDefaults(std::string_view text);

// Reads and parses a file; the error names the file.
DefaultsResult loadDefaults(const std::filesystem::path& file);

// Where the shipped file is looked for, in order: beside the executable, then in the
// installed data directory (dataDirFromBin is relative to the executable's directory).
std::vector<std::filesystem::path> defaultsCandidates(const std::filesystem::path& exeDir,
                                                      std::string_view dataDirFromBin);

// The first candidate that exists, or an empty path when there is none.
std::filesystem::path findDefaultsFile(const std::filesystem::path& exeDir,
                                       std::string_view dataDirFromBin);

} // namespace telvora::install
