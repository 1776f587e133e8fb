// A scratch directory per test, removed afterwards.
#pragma once
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace telvora::platform::test {

class ScratchDir : public ::testing::Test {
protected:
    // Each test gets its own new directory, made from the template by mkdtemp, which replaces the
    // X's in place.
    void SetUp() override {
        char tmpl[] = "/tmp/telvora-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // Removes the directory and everything the test left inside it.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Reads the whole file as raw bytes, so content compares byte for byte.
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void put(const std::string& p, const std::string& text) {
        // The stream is a temporary, so the file is closed and flushed before put returns.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Counts only the direct entries of the directory, not those in its subdirectories.
    std::size_t entryCount() const {
        std::size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_))
            ++n;
        return n;
    }
    std::string dir_;
};

} // namespace telvora::platform::test
