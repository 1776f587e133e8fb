// The main window as the running program makes it, with its wiring, on one line and with a
// local session applied: what the display benches type into and flood.
#pragma once
#include "app/program_wiring.h"
#include "shell/ui/main_window.h"

#include <filesystem>
#include <string>

namespace telvora::bench {

inline shell::ProgramSettings rigSettings(const std::filesystem::path& dir,
                                          const std::string& port) {
    std::filesystem::create_directories(dir);
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.ports[0] = port;
    return settings;
}

struct MainWindowRig {
    MainWindowRig(const std::filesystem::path& dir, const std::string& port)
        : window(rigSettings(dir, port), (dir / "telvora.ini").string()), wiring(window) {
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.fileName = "bench.tsf";
        window.program().applySession(c);
    }
    shell::MainWindow window;
    app::ProgramWiring wiring;
};

} // namespace telvora::bench
