/*
 * Works out the startup action from the first argument and the install state, parses the command
 * line into Options, and builds the settings and data paths from the environment with XDG-style
 * fallbacks. parseOptions keeps the first plain argument, which startupCommand then maps to a
 * command. Qt's own options are skipped so they are not reported as unknown.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace telvora::shell {
namespace {

bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    // Compares from the end, byte by byte with case folded, so "X.TSF" ends with ".tsf".
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both give the fallback.
    return v && *v ? std::string(v) : fallback;
}

std::string home() {
    // Without HOME, paths become relative to the working directory.
    return envOr("HOME", ".");
}

// Qt's own options that take a value.
bool qtOptionWithValue(const std::string& a) {
    // Each of these takes the next argument as its value.
    return a == "-platform" || a == "-display" || a == "-style" || a == "-stylesheet" ||
           a == "-qwindowgeometry" || a == "-qwindowtitle" || a == "-qwindowicon" ||
           a == "-session" || a == "-platformpluginpath" || a == "-platformtheme";
}

bool qtOptionAlone(const std::string& a) {
    return a == "-reverse" || a == "-widgetcount" || a == "-nograb" || a == "-dograb" ||
           a == "-sync";
}

} // namespace

StartupCommand startupCommand(const std::optional<std::string>& firstArg, bool haveTfsDir,
                              bool justSetUp) {
    StartupCommand c;
    // The Open Session command is chosen only when there is no argument; any argument replaces it
    // or leaves the default command.
    if (justSetUp && !firstArg) c.command = cmd::OpenSession;
    if (firstArg) {
        const std::string& a = *firstArg;
        // Any argument starting with '~' runs tour.tmc, e.g. "~x" runs tour.tmc, not "~x".
        if (!a.empty() && a[0] == '~') {
            c.command = kStartRunMacro;
            c.name = "tour.tmc";
        } else if (endsWithNoCase(a, ".tmc")) {
            c.command = kStartRunMacro;
            c.name = a;
        } else if (endsWithNoCase(a, ".tsf")) {
            c.command = kStartOpenSession;
            c.name = a;
        }
    }
    // A missing install overrides every choice above and forces the system defaults.
    if (!haveTfsDir) {
        c.notInstalled = true;
        c.command = kStartSystemDefaults;
    }
    return c;
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    // The first error stops parsing and returns what was gathered so far, with error set.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "-V" || a == "--version") {
            o.version = true;
        } else if (a == "--config") {
            if (i + 1 >= args.size()) {
                o.error = "option '--config' needs a file name";
                return o;
            }
            o.config = args[++i];
        } else if (a.starts_with("--config=")) {
            // substr(9) drops exactly "--config="; "--config=" alone gives an empty name, which
            // settingsFilePath treats as unset.
            o.config = a.substr(9);
        } else if (qtOptionWithValue(a)) {
            // Skips the value; if the option is the last argument, the loop simply ends.
            ++i;
        } else if (qtOptionAlone(a)) {
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            o.error = "unknown option '" + a + "'";
            return o;
        } else if (!o.firstArg && a != "--") {
            o.firstArg = a;
        }
    }
    return o;
}

std::string usageText() {
    return "Usage: telvora [OPTION]... [SESSION.tsf | MACRO.tmc | ~]\n"
           "A communications program: terminal, file transfers and macros over serial lines.\n"
           "\n"
           "  SESSION.tsf              open this session file from the session-file directory\n"
           "  MACRO.tmc                run this compiled macro from the macro directory\n"
           "  ~                        run the tour macro (tour.tmc)\n"
           "\n"
           "Options:\n"
           "      --config FILE        use FILE as the settings file (also $TELVORA_CONFIG;\n"
           "                           default $XDG_CONFIG_HOME/telvora/telvora.ini)\n"
           "      --playback FILE [--emulation NAME] [--columns 80|132] --dump-screen\n"
           "                [--dump-scrollback] [--dump-attributes] [--picture-png SLOT FILE.png]\n"
           "                           play FILE through the terminal and print the screen;\n"
           "                           NAME: Ansi, Ansi-BBS, None, Vidtex, VT-102, VT-52;\n"
           "                           --dump-scrollback prints the scrolled-off lines first;\n"
           "                           --picture-png writes the RLE picture of SLOT (1..8)\n"
           "      --compile FILE.tms [--debug]\n"
           "                           compile a macro source into FILE.tmc\n"
           "      --disassemble FILE.tmc\n"
           "                           list a compiled macro\n"
           "      --run-macro FILE     run the macro FILE (.tmc, or a source compiled first)\n"
           "                           without a window, in the session given, and exit\n"
           "                           when it ends (1 on a compile error or a fault)\n"
           "  -h, --help               show this help and exit\n"
           "  -V, --version            show the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n";
}

std::string settingsFilePath(const std::optional<std::string>& option) {
    // Order of choice: a non-empty option, then TELVORA_CONFIG, then XDG_CONFIG_HOME, then
    // ~/.config.
    if (option && !option->empty()) return *option;
    if (const char* env = std::getenv("TELVORA_CONFIG"); env && *env) return env;
    return envOr("XDG_CONFIG_HOME", home() + "/.config") + "/telvora/telvora.ini";
}

std::string userDataDir() {
    // As with the settings, an unset or empty XDG_DATA_HOME falls back to ~/.local/share.
    return envOr("XDG_DATA_HOME", home() + "/.local/share") + "/telvora";
}

} // namespace telvora::shell
