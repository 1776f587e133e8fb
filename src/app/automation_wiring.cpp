#include "app/automation_wiring.h"

#include "app/macro_wiring.h"
#include "automation/dbus/dbus_automation.h"
#include "automation/macro_client.h"
#include "platform/dos_names.h"
#include "session/file_names.h"
#include "shell/program_facade.h"
#include "shell/ui/main_window.h"

#include <sstream>

namespace telvora::app {
namespace {

// Terminations this program sent are waited for at exit at most this long (54 ticks).
constexpr int kExitBoundMs = 54 * 55;

} // namespace

// The program as the automation server sees it: the program façade, this window's macro
// interpreter and settings file.
class AutomationWiring::ProgramHost : public automation::ServerHost {
public:
    ProgramHost(shell::MainWindow& w, shell::ProgramFacade& f, macro::Interpreter& in)
        : window_(w), facade_(f), interp_(in) {}

    bool toggleOn(base::Toggle t) const override { return facade_.toggleOn(t); }
    bool toggleEnabled(base::Toggle t) const override { return facade_.toggleEnabled(t); }
    void pressToggle(base::Toggle t) override { facade_.pressToggle(t); }
    bool terminalIdle() const override {
        return facade_.program().activity().state == shell::state::Terminal;
    }
    std::string sessionFileName() const override { return facade_.program().session().fileName; }

    bool openSessionFile(const std::string& name) override { return facade_.openSessionFile(name); }
    // No box for another program's call: a file that cannot be read is simply refused.
    int openSession(const std::string& name, const std::string& password, int mode) override {
        return facade_.openSessionByName(name, password, mode, nullptr);
    }
    bool saveSessionAs(const std::string& name) override {
        return facade_.saveSessionAs(name, &window_);
    }
    void newSession() override { facade_.newSession(); }
    // Only a plain name in the macro directory: text from another program never picks a
    // path. Quiet: a macro that is not there is refused before any message could be due.
    bool startMacro(const std::string& name, bool quiet) override {
        const std::string dir = facade_.macroDirectory();
        if (!session::IsPlainFileName(name)) return false;
        if (quiet && !platform::findInDirectory(dir, name)) return false;
        return interp_.start(name, dir);
    }
    void writeProgramSettings() override { window_.saveSettings(facade_.program().settings()); }
    void sendText(std::string_view text) override { facade_.sendControlText(text); }
    void sendFiles(bool show, const std::string& names) override {
        std::vector<std::string> list;
        std::istringstream words(names);
        for (std::string n; words >> n;)
            list.push_back(n);
        facade_.sendFiles({}, std::move(list), show);
    }
    void receiveFile(bool show, const std::string& name) override {
        // The file is made in the download directory, under a plain name only.
        if (!name.empty() && !session::IsPlainFileName(name)) return;
        std::vector<std::string> list;
        if (!name.empty()) list.push_back(name);
        facade_.receiveFiles({}, std::move(list), show);
    }
    std::string statusText() const override {
        return facade_.statusText(interp_.running() ? interp_.currentName() : std::string());
    }
    std::optional<int> sessionInt(int n) const override { return facade_.sessionInt(n); }
    bool putSessionInt(int n, int value) override { return facade_.putSessionInt(n, value); }
    std::optional<std::string> sessionString(int n) const override {
        return facade_.sessionString(n);
    }
    bool putSessionString(int n, std::string_view text) override {
        return facade_.putSessionString(n, text);
    }

private:
    shell::MainWindow& window_;
    shell::ProgramFacade& facade_;
    macro::Interpreter& interp_;
};

AutomationWiring::AutomationWiring(shell::MainWindow& window, MacroWiring& macros,
                                   shell::ProgramFacade& facade)
    : window_(window) {
    macro::Interpreter& in = macros.interpreter();
    host_ = std::make_unique<ProgramHost>(window, facade, in);
    access_ = std::make_unique<automation::InterpreterAccess>(in);
    engine_ = std::make_unique<automation::Engine>(*host_, *access_);
    automation::connectInterpreter(in, *engine_);
    bus_ = std::make_unique<automation::DbusAutomation>(*engine_);
    bus_->onServed = [&window] { window.stateChanged(); };
    window.program().dispatcher().hooks().ddeTimeouts = [this] { engine_->tick(); };
}

AutomationWiring::~AutomationWiring() {
    window_.program().dispatcher().hooks().ddeTimeouts = nullptr;
    bus_->finish(kExitBoundMs);
}

bool AutomationWiring::onBus() const {
    return bus_->onBus();
}

} // namespace telvora::app
