#include "app/automation_wiring.h"

#include "app/macro_wiring.h"
#include "app/transfer_wiring.h"
#include "automation/dbus/dbus_automation.h"
#include "automation/macro_client.h"
#include "comm/control_notation.h"
#include "macro/program_builtins.h"
#include "macro/session_index.h"
#include "platform/dos_names.h"
#include "session/current_session.h"
#include "session/file_names.h"
#include "session/session_limits.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "transfer/protocol.h"

#include <sstream>

namespace telvora::app {
namespace {

// Terminations this program sent are waited for at exit at most this long (54 ticks).
constexpr int kExitBoundMs = 54 * 55;

} // namespace

// The program as the automation server sees it: this window's program object, its
// macro interpreter and its transfers.
class AutomationWiring::ProgramHost : public automation::ServerHost {
public:
    ProgramHost(shell::MainWindow& w, macro::Interpreter& in, TransferWiring& t)
        : window_(w), interp_(in), transfers_(t) {}

    bool toggleOn(shell::Toggle t) const override { return program().toggles().on(t); }
    bool toggleEnabled(shell::Toggle t) const override { return program().toggles().enabled(t); }
    void pressToggle(shell::Toggle t) override {
        if (t == shell::Toggle::Start) {
            window_.command(shell::cmd::StartSession);
            return;
        }
        program().pressToggle(t);
        window_.stateChanged();
    }
    bool terminalIdle() const override {
        return program().activity().state == shell::state::Terminal;
    }
    std::string sessionFileName() const override { return program().session().fileName; }

    bool openSessionFile(const std::string& name) override {
        const auto found = platform::findInDirectory(sessionDir(), name);
        if (!found) return false;
        session::CurrentSession opened;
        opened.reset();
        // No box for another program's call: a protected file is simply refused.
        if (!session::OpenSessionAtStartUp(opened, *found, sessionDir(), nullptr)) return false;
        program().openSession(opened, true);
        return true;
    }
    int openSession(const std::string& name, const std::string& password, int mode) override {
        session::CurrentSession opened = program().session();
        const session::OpenByNameContext context{sessionDir(), toggleOn(shell::Toggle::Start),
                                                 nullptr};
        const int r = session::OpenSessionByName(opened, name, password, context);
        if (r != session::kOpened) return r;
        program().openSession(opened, session::StartAsConfigured(mode));
        return r;
    }
    bool saveSessionAs(const std::string& name) override {
        return session::SaveCurrentSessionAs(program().session(), name, sessionDir(), &window_);
    }
    void newSession() override {
        session::CurrentSession fresh;
        fresh.reset();
        program().applySession(fresh);
    }
    // Only a plain name in the macro directory: text from another program never picks a
    // path. Quiet: a macro that is not there is refused before any message could be due.
    bool startMacro(const std::string& name, bool quiet) override {
        if (!session::IsPlainFileName(name)) return false;
        if (quiet && !platform::findInDirectory(macroDir(), name)) return false;
        return interp_.start(name, macroDir());
    }
    void writeProgramSettings() override { window_.saveSettings(program().settings()); }
    void sendText(std::string_view text) override {
        const comm::ExpandedText e = comm::ExpandControlNotation(text);
        program().send(e.bytes);
    }
    void sendFiles(bool show, const std::string& names) override {
        transfer::TransferRequest r = request(show, transfer::Direction::Send);
        std::istringstream words(names);
        for (std::string n; words >> n;)
            r.names.push_back(n);
        if (!r.names.empty()) transfers_.start(r);
    }
    void receiveFile(bool show, const std::string& name) override {
        // The file is made in the download directory, under a plain name only.
        if (!name.empty() && !session::IsPlainFileName(name)) return;
        transfer::TransferRequest r = request(show, transfer::Direction::Receive);
        r.transferDir = r.downloadDir;
        if (!name.empty()) r.names.push_back(name);
        transfers_.start(r);
    }
    std::string statusText() const override {
        shell::StatusInputs in;
        if (toggleEnabled(shell::Toggle::Start)) in.sessionName = sessionFileName();
        if (interp_.running()) in.macroName = interp_.currentName();
        in.started = toggleOn(shell::Toggle::Start);
        in.capture = toggleOn(shell::Toggle::Capture);
        in.printer = toggleOn(shell::Toggle::Printer);
        in.transfer = transfers_.running();
        return shell::statusText(in);
    }
    std::optional<int> sessionInt(int n) const override {
        macro::MacroProgram* p = settings();
        return p ? macro::getSessionInt(p->sessionRecord(), p->programSettings(), n) : std::nullopt;
    }
    bool putSessionInt(int n, int value) override {
        macro::MacroProgram* p = settings();
        if (!p || !macro::putSessionInt(p->sessionRecord(), p->programSettings(), n, value))
            return false;
        p->programSettingsChanged();
        return true;
    }
    std::optional<std::string> sessionString(int n) const override {
        macro::MacroProgram* p = settings();
        return p ? macro::getSessionStr(p->sessionRecord(), p->programSettings(), n) : std::nullopt;
    }
    bool putSessionString(int n, std::string_view text) override {
        macro::MacroProgram* p = settings();
        if (!p || !macro::putSessionStr(p->sessionRecord(), p->programSettings(), n, text))
            return false;
        p->programSettingsChanged();
        return true;
    }

private:
    shell::Program& program() const { return window_.program(); }
    std::string sessionDir() const { return program().settings().tfsDir.value_or("."); }
    std::string macroDir() const {
        const std::string& d = program().settings().macroDir;
        return d.empty() ? "." : d;
    }
    // The same settings the macro's GETSESSINT( and PUTSESSINT( use.
    macro::MacroProgram* settings() const { return interp_.program().program(); }
    transfer::TransferRequest request(bool show, transfer::Direction d) const {
        transfer::TransferRequest r;
        r.protocol = transfer::protocolFromIndex(session::Protocol(program().session().record))
                         .value_or(transfer::Protocol::ZModem);
        r.direction = d;
        r.transferDir = ".";
        const std::string& dl = program().settings().downloadDir;
        r.downloadDir = dl.empty() ? "." : dl;
        r.backup = program().settings().backup;
        r.showProgress = show;
        return r;
    }

    shell::MainWindow& window_;
    macro::Interpreter& interp_;
    TransferWiring& transfers_;
};

AutomationWiring::AutomationWiring(shell::MainWindow& window, MacroWiring& macros,
                                   TransferWiring& transfers)
    : window_(window) {
    macro::Interpreter& in = macros.interpreter();
    host_ = std::make_unique<ProgramHost>(window, in, transfers);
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
