// Automation in the main window: the engine over this program (sessions, toggles, the
// sender, transfers, the running macro) on the session bus, the macro's client keywords,
// the deadlines on the tick, and every conversation ended within a bound at exit.
#pragma once
#include "automation/engine.h"

#include <memory>

namespace telvora::shell {
class MainWindow;
class ProgramFacade;
} // namespace telvora::shell

namespace telvora::automation {
class DbusAutomation;
class InterpreterAccess;
} // namespace telvora::automation

namespace telvora::app {

class MacroWiring;

class AutomationWiring {
public:
    AutomationWiring(shell::MainWindow& window, MacroWiring& macros, shell::ProgramFacade& facade);
    ~AutomationWiring();

    automation::Engine& engine() { return *engine_; }
    // On the session bus under our own name (false without a bus: the program runs on).
    bool onBus() const;
    automation::DbusAutomation* bus() { return bus_.get(); }

private:
    class ProgramHost;
    shell::MainWindow& window_;
    std::unique_ptr<ProgramHost> host_;
    std::unique_ptr<automation::InterpreterAccess> access_;
    std::unique_ptr<automation::Engine> engine_;
    std::unique_ptr<automation::DbusAutomation> bus_;
};

} // namespace telvora::app
