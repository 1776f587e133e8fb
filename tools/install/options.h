// The installer's command line.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace telvora::install {

struct Options {
    std::vector<std::pair<char, std::filesystem::path>> drives; // --drive X=DIR, in order
    std::filesystem::path source;                               // --source DIR
    std::filesystem::path defaultsFile;                         // --defaults FILE
    bool help = false;
    bool version = false;
};

struct OptionsResult {
    bool ok = false;
    Options options;
    std::string error;
};

OptionsResult parseOptions(const std::vector<std::string>& args);

// The text --help prints; `program` is the name it was started as.
std::string usageText(const std::string& program);

} // namespace telvora::install
