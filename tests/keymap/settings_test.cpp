// tvkeymap's settings: which file, and "TfsDir" from its "Telvora" section.
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace telvora::keymap {
namespace {

namespace fs = std::filesystem;

// a.ini matches the section and key names ignoring case, takes CRLF line ends, and trims the
// spaces around the value. It also skips the TfsDir in [Ports]. An empty value and a missing file
// both give no directory.
TEST(SessionFileDirectory, IsTfsDirInSectionTelvora) {
    auto dir = fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "tvkeymap_settings";
    fs::create_directories(dir);
    std::ofstream(dir / "a.ini")
        << "[Ports]\nTfsDir=wrong\n[telvora]\r\n tfsdir = /home/u/tfs \r\n";
    std::ofstream(dir / "b.ini") << "[Telvora]\nTfsDir=\n";
    EXPECT_EQ(sessionFileDirectory(dir / "a.ini"), fs::path("/home/u/tfs"));
    EXPECT_EQ(sessionFileDirectory(dir / "b.ini"), std::nullopt);
    EXPECT_EQ(sessionFileDirectory(dir / "missing.ini"), std::nullopt);
}

// An explicit option wins, then TELVORA_CONFIG, then XDG_CONFIG_HOME with "telvora/telvora.ini"
// appended.
TEST(SettingsFile, OptionThenEnvironmentThenXdgConfigHome) {
    ::setenv("TELVORA_CONFIG", "/env/t.ini", 1);
    ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(settingsFile(std::string("/opt/t.ini")), "/opt/t.ini");
    EXPECT_EQ(settingsFile(std::nullopt), "/env/t.ini");
    ::unsetenv("TELVORA_CONFIG");
    EXPECT_EQ(settingsFile(std::nullopt), "/xdg/telvora/telvora.ini");
}

} // namespace
} // namespace telvora::keymap
