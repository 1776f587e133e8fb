// tvkeymap's settings: which file, and "TfsDir" from its "Telvora" section.
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace telvora::keymap {
namespace {

TEST(IniValue, FindsTheKeyInItsSectionWithoutRegardToCase) {
    const char* text = "; settings\n[Ports]\nTfsDir=wrong\n[telvora]\r\n tfsdir = /home/u/tfs \r\n"
                       "Help=x\n[Other]\nTfsDir=late\n";
    EXPECT_EQ(iniValue(text, "Telvora", "TfsDir"), "/home/u/tfs");
    EXPECT_EQ(iniValue(text, "Telvora", "MacroDir"), std::nullopt);
    EXPECT_EQ(iniValue("TfsDir=x\n", "Telvora", "TfsDir"), std::nullopt);
}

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
