// tvhostinst: the remote installer that sets up Hostaro. All of the work is in the
// tv_install library; this reads the command line and runs it on the terminal.
#include "defaults_file.h"
#include "installer.h"
#include "options.h"
#include "setup.h"
#include "tty_console.h"

#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace telvora::install;

namespace {

fs::path executableDirectory(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    return self.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    std::string program = fs::path(argc > 0 ? argv[0] : "tvhostinst").filename().string();
    OptionsResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::cerr << program << ": " << parsed.error << "\nTry '" << program << " --help'.\n";
        return kBadSetup;
    }
    if (parsed.options.help) {
        // Which shipped settings file a run would use, so a broken install shows at once.
        fs::path shipped = findDefaultsFile(executableDirectory(argv[0]), TVHOSTINST_DATA_FROM_BIN);
        std::cout << usageText(program) << "\nSettings file: "
                  << (shipped.empty() ? std::string("none found") : shipped.string()) << "\n";
        return kInstalled;
    }
    if (parsed.options.version) {
        std::cout << "tvhostinst (Telvora) " TELVORA_VERSION "\n";
        return kInstalled;
    }
    SetupResult setup =
        buildSetup(parsed.options, executableDirectory(argv[0]), TVHOSTINST_DATA_FROM_BIN);
    if (!setup.ok) {
        std::cerr << program << ": " << setup.error << "\n";
        return kBadSetup;
    }
    TtyConsole console(STDIN_FILENO, STDOUT_FILENO);
    return runInstaller(console, setup.setup);
}
