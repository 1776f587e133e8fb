// Command-line parsing: "--name VALUE" and "--name=VALUE" are both accepted.
#include "options.h"

namespace telvora::install {

namespace {

OptionsResult bad(std::string what) {
    OptionsResult r;
    r.error = std::move(what);
    return r;
}

// "X=DIR" with X a letter A-Z in either case and DIR not empty.
bool addDrive(Options& o, const std::string& mapping) {
    // This needs a letter, "=", and at least one character of directory: "c=/srv/c" adds ('C',
    // /srv/c) and "C=" is refused; a repeated letter is added again, not replaced.
    if (mapping.size() < 3 || mapping[1] != '=') return false;
    char l = mapping[0];
    if (l >= 'a' && l <= 'z') l = static_cast<char>(l - 'a' + 'A');
    if (l < 'A' || l > 'Z') return false;
    o.drives.emplace_back(l, mapping.substr(2));
    return true;
}

} // namespace

OptionsResult parseOptions(const std::vector<std::string>& args) {
    OptionsResult r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only arguments starting with "--" are split, at the first "=": "--drive=C=/srv/c" gives
        // the name --drive and the value C=/srv/c, while "-h=1" stays whole and is reported as
        // unknown.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        // A name matched here ignores any "=value", so "--help=x" still sets help.
        if (name == "--help" || name == "-h") {
            r.options.help = true;
            continue;
        }
        if (name == "--version") {
            r.options.version = true;
            continue;
        }
        if (name != "--drive" && name != "--source" && name != "--defaults")
            return bad("unknown option: " + args[i]);
        if (!hasValue) {
            if (i + 1 >= args.size()) return bad(name + " needs a value");
            // The next argument is taken as the value whatever it looks like, so "--source --help"
            // sets source to "--help".
            value = args[++i];
        }
        // An empty value, as from "--source=", is refused in both forms.
        if (value.empty()) return bad(name + " needs a value");
        if (name == "--drive" && !addDrive(r.options, value))
            return bad("--drive takes LETTER=DIRECTORY, as in --drive C=/srv/dos/c");
        // A repeated --source or --defaults keeps the last value given.
        if (name == "--source") r.options.source = value;
        if (name == "--defaults") r.options.defaultsFile = value;
    }
    // Reached only when every argument was recognised and had a valid value; help and version are
    // merely flagged for the caller to act on.
    r.ok = true;
    return r;
}

std::string usageText(const std::string& program) {
    return "Usage: " + program +
           " [--drive LETTER=DIR]... [--source DIR] [--defaults FILE]\n"
           "Sets up Hostaro: asks for its directory, port, speed, passwords and modem\n"
           "commands, writes BHOSTARO.BAT and EHOSTARO.BAT there and copies HOSTARO.COM.\n"
           "\n"
           "  --drive LETTER=DIR  the directory that stands for a DOS drive (repeatable)\n"
           "  --source DIR        the drive the installer was started from, which holds\n"
           "                      HOSTARO.COM (default: the installer's own directory)\n"
           "  --defaults FILE     the settings file with the default passwords (default:\n"
           "                      tvhostinst.ini beside the program or in its data folder)\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Exit status: 0 installed, 1 failed, 2 bad command line or settings file,\n"
           "3 ended with Esc.\n";
}

} // namespace telvora::install
