/*
 * Checks the shell's start-up helpers and status text. startupCommand turns the first argument
 * into a start command, and parseOptions separates the program's own options from Qt's.
 * settingsFilePath picks the settings file by precedence, and the base toggle helpers build
 * command-bar captions and the status line.
 */
#include "base/toggles.h"
#include "shell/command_line.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace telvora::shell;
namespace base = telvora::base;

TEST(StartupCommand, FirstArgumentDecides) {
    struct Case {
        std::optional<std::string> arg;
        int command;
        std::string name;
    } cases[] = {
        {"~", kStartRunMacro, "tour.tmc"},         {"LOGON.TMC", kStartRunMacro, "LOGON.TMC"},
        {"bbs.tsf", kStartOpenSession, "bbs.tsf"}, {"Bbs.TsF", kStartOpenSession, "Bbs.TsF"},
        {"notes.txt", kStartNothing, ""},          {std::nullopt, kStartNothing, ""},
    };
    for (const auto& c : cases) {
        auto s = startupCommand(c.arg, true);
        EXPECT_EQ(s.command, c.command) << c.arg.value_or("(none)");
        EXPECT_EQ(s.name, c.name);
        EXPECT_FALSE(s.notInstalled);
    }
}

TEST(StartupCommand, NoSessionDirectoryOpensSystemDefaults) {
    // With false as the second argument even a session name gives system defaults and sets
    // notInstalled.
    auto s = startupCommand(std::string("bbs.tsf"), false);
    EXPECT_TRUE(s.notInstalled);
    EXPECT_EQ(s.command, kStartSystemDefaults);
}

TEST(Options, ParsesOursSkipsQtsAndRefusesUnknown) {
    // "-platform offscreen" belongs to Qt and is skipped together with its value; the first
    // remaining argument becomes firstArg and "b" is ignored.
    auto o = parseOptions({"-platform", "offscreen", "--config", "/tmp/x.ini", "a.tsf", "b"});
    EXPECT_EQ(o.config.value_or(""), "/tmp/x.ini");
    EXPECT_EQ(o.firstArg.value_or(""), "a.tsf");
    EXPECT_TRUE(o.error.empty());
    EXPECT_TRUE(parseOptions({"--version"}).version);
    EXPECT_TRUE(parseOptions({"-h"}).help);
    EXPECT_EQ(parseOptions({"--config=/c.ini"}).config.value_or(""), "/c.ini");
    EXPECT_FALSE(parseOptions({"--bogus"}).error.empty());
    // --config with no value is an error; both "--config x" and "--config=x" are accepted.
    EXPECT_FALSE(parseOptions({"--config"}).error.empty());
}

TEST(Options, SettingsFileComesFromOptionThenEnvironmentThenXdg) {
    // An explicit option beats TELVORA_CONFIG, which beats $XDG_CONFIG_HOME/telvora/telvora.ini.
    setenv("TELVORA_CONFIG", "/env/t.ini", 1);
    EXPECT_EQ(settingsFilePath(std::string("/opt/t.ini")), "/opt/t.ini");
    EXPECT_EQ(settingsFilePath(std::nullopt), "/env/t.ini");
    unsetenv("TELVORA_CONFIG");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(settingsFilePath(std::nullopt), "/xdg/telvora/telvora.ini");
}

TEST(Toggles, CaptionsNarrowToTheShortFormAsTheBarNarrows) {
    // Eight pixels per character makes widths predictable: at 2000 the caption carries the file
    // name, at 420 it drops to the plain word, and at 200 it falls to the shortest form.
    auto measure = [](const std::string& s) { return int(s.size()) * 8; };
    auto wide = base::toggleCaptions(2000, 10, measure, "cap.txt", "logon.tmc");
    EXPECT_EQ(wide[0], "&Capture-\"cap.txt\"");
    EXPECT_EQ(wide[3], "&Macro-\"logon.tmc\"");
    auto middle = base::toggleCaptions(420, 10, measure, "cap.txt", "logon.tmc");
    EXPECT_EQ(middle[0], "&Capture");
    auto narrow = base::toggleCaptions(200, 10, measure, "cap.txt", "logon.tmc");
    EXPECT_EQ(narrow[4], "Pr&i");
}

TEST(Toggles, StatusTextFields) {
    // Empty inputs give three fields. With a session the line has six, the last being TERMINAL or
    // FILE XFER depending on transfer.
    EXPECT_EQ(base::statusText({}), "NO SESSION,NO MACRO,NOT CONNECTED");
    base::StatusInputs in{"BBS.TSF", "logon.tmc", true, true, false, false};
    EXPECT_EQ(base::statusText(in), "BBS.TSF,logon.tmc,CONNECTED,CAPTURE ON,PRINTER OFF,TERMINAL");
    in.transfer = true;
    EXPECT_EQ(base::statusText(in), "BBS.TSF,logon.tmc,CONNECTED,CAPTURE ON,PRINTER OFF,FILE XFER");
}
