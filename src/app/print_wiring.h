// Printing in the main window: the Printer toggle echoes every completed line to a print
// job, Buffer to Printer prints the screen buffer, Printer Setup chooses the printer
// (remembered in the settings file), the font and the header and footer. A page that
// cannot be ended shows 4048 and releases the toggle.
#pragma once
#include "print/ui/print_job.h"
#include "shell/program.h"

#include <functional>
#include <memory>
#include <optional>

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class TerminalWiring;

class PrintWiring {
public:
    PrintWiring(shell::MainWindow& window, TerminalWiring& terminal);
    ~PrintWiring();
    PrintWiring(const PrintWiring&) = delete;
    PrintWiring& operator=(const PrintWiring&) = delete;

    bool echoing() const { return echo_ != nullptr; }
    // Edit > Buffer to Printer: into the echo job when one runs, else a job of its own.
    void bufferToPrinter();
    // A line printed into the echo job (macros print with it too); false when none runs.
    bool printLine(std::string_view bytes);

private:
    bool toggle(bool turnOn);
    print::ui::JobSettings jobSettings() const;
    std::unique_ptr<print::ui::PrintJob> startJob();
    void printerFailed();
    void printerSetup();

    shell::MainWindow& window_;
    TerminalWiring& terminal_;
    std::unique_ptr<print::ui::PrintJob> echo_;
    std::function<bool(base::Toggle, bool)> otherToggles_;
    bool failed_ = false; // a page end failed: shown and released on the next tick
};

} // namespace telvora::app
