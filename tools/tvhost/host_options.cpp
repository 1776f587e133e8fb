/*
 * Turns tvhost's argument list into options or an error text. Each value option takes the next
 * argument; --drive values are split into a letter and a directory here but checked only later. A
 * result is marked ok only after every argument parsed and, unless help was asked for, the
 * required options are present.
 */
#include "host_options.h"

namespace telvora::tvhost {

// The usage text shows the options parseHostOptions accepts.
std::string hostUsage() {
    return "usage: tvhost --start BHOSTARO.BAT --drive C=DIR [--drive D=DIR ...]\n"
           "              [--line DEVICE] [--home C:\\DIR]\n"
           "Serves the mapped directories as DOS drives to PC-to-PC sessions on the line.\n"
           "Port, speed, passwords and the restricted directory come from the start line\n"
           "file the installer (tvhostinst) writes; --line overrides its port\n"
           "(\"-\": the terminal on standard input).\n";
}

// A value option given as the last argument falls to the unknown-or-incomplete error. "C=/srv/c"
// gives drive ('C', "/srv/c"); "C=" is refused for being shorter than three characters, and the
// letter itself is not checked.
HostOptionsResult parseHostOptions(const std::vector<std::string>& args) {
    HostOptionsResult r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            r.options.help = true;
        } else if (a == "--start" && hasValue) {
            r.options.startFile = args[++i];
        } else if (a == "--line" && hasValue) {
            r.options.line = args[++i];
        } else if (a == "--home" && hasValue) {
            r.options.home = args[++i];
        } else if (a == "--drive" && hasValue) {
            const std::string v = args[++i];
            if (v.size() < 3 || v[1] != '=') {
                r.error = "--drive wants LETTER=DIR, not " + v;
                return r;
            }
            r.options.drives.emplace_back(v[0], v.substr(2));
        } else {
            r.error = "unknown or incomplete option " + a;
            return r;
        }
    }
    // Asking for help skips the requirement for --start and a --drive.
    if (!r.options.help && (r.options.startFile.empty() || r.options.drives.empty())) {
        r.error = "--start and at least one --drive are needed";
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace telvora::tvhost
