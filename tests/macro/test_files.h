// Whole files and per-test directories for the tests of the file and clipboard built-ins.
#pragma once
#include "macro_runner.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace telvora::test {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void spit(const std::filesystem::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

// A fresh directory named after the running test (prefix + its name, "/" made "_").
inline std::filesystem::path currentTestDir(const std::string& prefix) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return testDir(prefix + name);
}

} // namespace telvora::test
