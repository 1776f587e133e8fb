// The program's command line: options (--help, --version, --config) and the first
// argument that decides what happens at the end of start-up ("~", a .tmc, a .tsf).
#pragma once
#include "shell/command_ids.h"
#include <optional>
#include <string>
#include <vector>

namespace telvora::shell {

// Start-up commands acted on at the end of start-up.
inline constexpr int kStartNothing = 0;
inline constexpr int kStartClose = 16;
inline constexpr int kStartSystemDefaults = cmd::SystemDefaults;
inline constexpr int kStartOpenSession = 923;
inline constexpr int kStartRunMacro = 9999;

struct StartupCommand {
    int command = kStartNothing;
    std::string name;          // macro or session file name
    bool notInstalled = false; // no session-file directory: show 1506 first
};

// What the first argument asks for. "~" runs "tour.tmc"; a name ending in ".tmc" runs that
// macro; ".tsf" opens that session (extensions compared without regard to case); anything
// else is ignored. Without a session-file directory the System Defaults dialog opens.
// Just set up for a new user (first_start.h), with nothing asked for: the session list.
StartupCommand startupCommand(const std::optional<std::string>& firstArg, bool haveTfsDir,
                              bool justSetUp = false);

struct Options {
    bool help = false;
    bool version = false;
    std::optional<std::string> config;
    std::optional<std::string> firstArg;
    std::string error; // non-empty: a usage error to print
};

// Parses argv (without argv[0]). Options the program does not know are an error; Qt's own
// options (-platform, -display, ...) are left to Qt and skipped here.
Options parseOptions(const std::vector<std::string>& args);

std::string usageText();

// The settings file: --config, else $TELVORA_CONFIG, else
// $XDG_CONFIG_HOME/telvora/telvora.ini, else ~/.config/telvora/telvora.ini.
std::string settingsFilePath(const std::optional<std::string>& option);

// The per-user data directory ($XDG_DATA_HOME/telvora, else ~/.local/share/telvora).
std::string userDataDir();

} // namespace telvora::shell
