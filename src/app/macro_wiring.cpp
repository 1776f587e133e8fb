#include "app/macro_wiring.h"

#include "macro/core_builtins.h"
#include "macro/program_builtins.h"
#include "macro/receive_wait.h"
#include "macro/ui/qt_clipboard.h"
#include "session/session_record.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "terminal/receive_path.h"

#include <QElapsedTimer>

namespace telvora::app {
namespace {

// A slice never runs past one tick, so the window answers input in time.
constexpr qint64 kSliceMs = 50;

// The program as the macro built-ins see it: the current session record, the program-wide
// settings, the ordered sender and the status bar of this main window.
class WindowProgram : public macro::MacroProgram {
public:
    explicit WindowProgram(shell::MainWindow& window) : window_(window) {}

    session::SessionRecord& sessionRecord() override { return program().session().record; }
    macro::ProgramWideSettings& programSettings() override {
        const shell::ProgramSettings& s = program().settings();
        settings_.protocolTiming = int(s.timing);
        settings_.backupFiles = s.backup;
        settings_.blockCursor = s.blockCursor;
        settings_.autoSize = s.autoSize;
        settings_.paths = {s.helpDir,     s.tfsDir.value_or(std::string()),
                           s.downloadDir, s.macroDir,
                           s.captureDir,  s.editor};
        settings_.phonePrefix = s.phonePrefix;
        return settings_;
    }
    void programSettingsChanged() override {
        shell::ProgramSettings& s = program().settings();
        s.timing = shell::ProtocolTiming(settings_.protocolTiming);
        s.backup = settings_.backupFiles;
        s.blockCursor = settings_.blockCursor;
        s.autoSize = settings_.autoSize;
        s.helpDir = settings_.paths[0];
        if (s.tfsDir || !settings_.paths[1].empty()) s.tfsDir = settings_.paths[1];
        s.downloadDir = settings_.paths[2];
        s.macroDir = settings_.paths[3];
        s.captureDir = settings_.paths[4];
        s.editor = settings_.paths[5];
        s.phonePrefix = settings_.phonePrefix;
    }
    bool sessionStarted() const override { return program().toggles()[shell::Toggle::Start].on; }
    bool terminalIdle() const override {
        return program().activity().state == shell::state::Terminal;
    }
    void send(std::span<const std::uint8_t> bytes) override { program().send(bytes); }
    std::size_t outputWaiting() const override { return program().unsent(); }
    int connectionStatus() const override { return int(program().activity().status); }
    bool transferRunning() const override {
        return program().transferRunning && program().transferRunning();
    }
    void setStatusLine(std::string_view text) override {
        status_ = text;
        window_.statusMessage(status_);
    }
    std::string statusLine() const override { return status_; }

private:
    shell::Program& program() const { return window_.program(); }

    shell::MainWindow& window_;
    macro::ProgramWideSettings settings_;
    std::string status_;
};

} // namespace

MacroWiring::MacroWiring(shell::MainWindow& window, terminal::ReceivePath& receivePath)
    : window_(window) {
    auto& program = window.program();
    macro::MacroHooks hooks;
    hooks.started = [this] {
        window_.program().menus().enable(shell::cmd::MacroRun, false);
        window_.program().menus().enable(shell::cmd::MacroRecorder, false);
        refreshToggle();
    };
    hooks.ended = [this] {
        window_.program().menus().enable(shell::cmd::MacroRun);
        window_.program().menus().enable(shell::cmd::MacroRecorder);
        refreshToggle();
    };
    interp_ = std::make_unique<macro::Interpreter>(window, std::move(hooks));
    interp_->setMacroDirectory(program.settings().macroDir);
    static macro::QtMacroClipboard clipboard; // CLIPTOFILE( and FILETOCLIP(
    interp_->core().setClipboard(&clipboard);
    access_ = std::make_unique<WindowProgram>(window);
    interp_->program().setProgram(access_.get());
    auto& terminal = receivePath.terminal();
    wait_ = std::make_unique<macro::ReceiveWait>(*interp_, [&terminal](std::uint8_t b) {
        return b != 0x1b && !terminal.sequenceInProgress();
    });
    receivePath.setMacroWait(wait_.get());
    auto& h = program.dispatcher().hooks();
    h.macroTimeouts = [this](std::uint32_t) { interp_->onTick(); };
    h.resumeMacroAfterAttention = [this] { interp_->resume(); };
    program.toggleAction = [this](shell::Toggle t, bool turnOn) {
        return t == shell::Toggle::Macro && toggle(turnOn);
    };
    window.addTickListener([this] {
        if (!interp_->running()) return;
        QElapsedTimer slice;
        slice.start();
        interp_->runSlice([&slice] { return slice.elapsed() >= kSliceMs; });
    });
}

MacroWiring::~MacroWiring() {
    window_.program().dispatcher().hooks().macroTimeouts = nullptr;
    window_.program().dispatcher().hooks().resumeMacroAfterAttention = nullptr;
}

bool MacroWiring::toggle(bool turnOn) {
    if (!turnOn) {
        interp_->stop();
        return true;
    }
    const std::string name = session::TextOf(window_.program().session().record.macroFile);
    return !name.empty() && interp_->start(name, window_.program().settings().macroDir);
}

void MacroWiring::refreshToggle() {
    auto& f = window_.program().toggles()[shell::Toggle::Macro];
    f.on = interp_->running();
    if (f.on) f.disabled = false;
    window_.stateChanged();
}

void MacroWiring::wireStartup(const shell::StartupCommand& startup) {
    if (startup.command != shell::kStartRunMacro) return;
    const std::string name = startup.name;
    window_.setCommandHandler(shell::kStartRunMacro, [this, name] {
        interp_->start(name, window_.program().settings().macroDir);
    });
    window_.program().menus().enable(shell::kStartRunMacro);
}

} // namespace telvora::app
