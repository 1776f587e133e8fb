// The macro interpreter in the main window: the Macro toggle, the start-up macro ("~" or a
// .tmc named on the command line), a time slice on every tick, the tick's wait time-outs,
// and the received text that prompts wait for.
#pragma once
#include "macro/interpreter.h"
#include "macro/program_access.h"
#include "shell/command_line.h"
#include "terminal/hooks.h"

#include <QObject>
#include <functional>
#include <memory>

namespace telvora::shell {
class MainWindow;
class ProgramFacade;
} // namespace telvora::shell
namespace telvora::terminal {
class ReceivePath;
}

namespace telvora::app {

class TerminalWiring;
class TransferWiring;
class WindowProgram;

class MacroWiring {
public:
    MacroWiring(shell::MainWindow& window, TerminalWiring& terminal, shell::ProgramFacade& facade);
    ~MacroWiring();

    macro::Interpreter& interpreter() { return *interp_; }
    WindowProgram& program() { return *access_; }
    // The start-up command 9999: run the named macro from the macro directory.
    void wireStartup(const shell::StartupCommand& startup);
    // Called when a macro has ended (telvora --run-macro exits then).
    std::function<void()> onMacroEnded;

private:
    bool toggle(bool turnOn);
    void refreshToggle();
    void runSlice();
    void wakeOnLine();

    shell::MainWindow& window_;
    std::unique_ptr<macro::Interpreter> interp_;
    std::unique_ptr<terminal::ByteObserver> wait_;
    std::unique_ptr<WindowProgram> access_; // what the program built-ins act on
    QObject wakeContext_;                   // a queued wake-up goes with this wiring
    bool wakePending_ = false;
};

} // namespace telvora::app
