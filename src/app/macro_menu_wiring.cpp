/*
 * Connects the Macro menu, the macro debugger and the recorder to the main window and the
 * interpreter. The constructor fills the actions the Macro dialogs call, routes the menu commands,
 * and installs interpreter hooks; it chains any earlier started and ended hooks, which the
 * destructor restores. It also feeds every byte sent on the send road and every terminal line end
 * to the recorder. Debugger button clicks come back as deferred commands, and the tick watches the
 * connection state so the recorder can write a preamble or flush. refreshMenus() runs after each
 * change of recording or running state.
 */
#include "app/macro_menu_wiring.h"

#include "app/macro_wiring.h"
#include "app/terminal_wiring.h"
#include "base/message_ids.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/ui/compile_progress.h"
#include "platform/process.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "terminal/screen.h"

#include <QTimer>
#include <filesystem>

namespace telvora::app {

namespace {
// These are control ids of the DEBUG dialog. The three buttons are matched in debuggerCommand,
// kDebugLine is the source line field, and variable lines fill consecutive ids from
// kDebugFirstVariable on.
constexpr int kDebugStep = 1402, kDebugRun = 1401, kDebugHalt = 2;
constexpr int kDebugLine = 2000, kDebugFirstVariable = 2001;
} // namespace

// The screen as the recorder reads it: the terminal's cursor and line characters.
class MacroMenuWiring::TerminalScreen : public macro::RecorderScreen {
public:
    explicit TerminalScreen(terminal::Terminal& t) : terminal_(t) {}
    int cursorLine() const override { return terminal_.screen().cursorLine(); }
    int cursorColumn() const override { return terminal_.screen().cursorColumn(); }
    std::string lineText(int line) const override {
        const terminal::Screen& s = terminal_.screen();
        // A line outside the screen reads as empty text, so the character store is not touched.
        if (line < 0 || line >= s.lines()) return {};
        const auto* c = s.chars(line);
        // Exactly lineWidth characters are taken, so the text has the line's width and does not
        // rely on a terminating null.
        return std::string(reinterpret_cast<const char*>(c), std::size_t(s.lineWidth(line)));
    }

private:
    terminal::Terminal& terminal_;
};

// The debugger's buttons go to the main window as commands, after the click returns.
class MacroMenuWiring::DebugProcedure : public dialogs::DialogProcedure {
public:
    explicit DebugProcedure(MacroMenuWiring& owner) : owner_(owner) {}
    void command(dialogs::DialogItems&, int id, dialogs::Notify what) override {
        if (what != dialogs::Notify::Clicked) return;
        // A zero-delay timer defers the command so the click handler returns before Run or Halt
        // ends this dialog. With the main window as context, the call is dropped if the window is
        // destroyed first.
        QTimer::singleShot(0, &owner_.window_, [o = &owner_, id] { o->debuggerCommand(id); });
    }

private:
    MacroMenuWiring& owner_;
};

MacroMenuWiring::MacroMenuWiring(shell::MainWindow& window, MacroWiring& macros,
                                 TerminalWiring& terminal)
    : window_(window), macros_(macros), terminal_(terminal),
      screen_(std::make_unique<TerminalScreen>(terminal.terminal())),
      debugProcedure_(std::make_unique<DebugProcedure>(*this)) {
    auto& interp = macros.interpreter();
    runDialog = [this](const char* name, dialogs::DialogProcedure& p) {
        return dialogs::runBuiltInDialog(name, p, &window_);
    };
    actions_.macroRunning = [&interp] { return interp.running(); };
    actions_.runningName = [&interp] { return interp.currentName(); };
    actions_.startMacro = [&interp](const std::string& dir, const std::string& name) {
        return interp.start(name, dir);
    };
    // The editor from the settings, its words and the path as separate arguments.
    actions_.startEditor = [this](const std::string& path) {
        std::string editor = window_.program().settings().editor;
        // An empty editor setting falls back to the shell's default editor, and a start failure is
        // only reported on the status bar.
        if (editor.empty()) editor = shell::defaultEditor();
        std::vector<std::string> extra;
        if (!path.empty()) extra.push_back(path);
        const platform::ProcessResult r = platform::startDetached(editor, extra);
        if (!r) window_.statusMessage(r.reason);
    };
    actions_.compile = [this](const std::string& path, bool debug) {
        return macro::ui::compileWithProgress(path, debug, &window_);
    };

    window.setCommandHandler(shell::cmd::MacroRun, [this] {
        macro::RunMacroProcedure p(window_.program().settings().macroDir, actions_, window_);
        runDialog("RUNMACRO", p);
    });
    window.setCommandHandler(shell::cmd::MacroFiles, [this] {
        macro::MacroSourceProcedure p(window_.program().settings().macroDir, actions_, choices_,
                                      window_);
        runDialog("MACRO", p);
    });
    window.setCommandHandler(shell::cmd::MacroRecorder, [this] {
        if (recorder_.recording())
            stopRecorder();
        else
            startRecorder();
    });
    refreshMenus();

    auto& hooks = interp.hooks();
    hooks.stepRequested = [this] { openDebugger(); };
    hooks.showSourceLine = [this](std::uint32_t offset) { showLine(offset); };
    hooks.showVariable = [this](const std::string& text) { showVariable(text); };
    hooks.closeDebugger = [this] { closeDebugger(); };
    // The macro's own start and end set the Macro menu; the recorder keeps its part greyed.
    macroStarted_ = hooks.started;
    macroEnded_ = hooks.ended;
    hooks.started = [this] {
        if (macroStarted_) macroStarted_();
        refreshMenus();
    };
    hooks.ended = [this] {
        if (macroEnded_) macroEnded_();
        refreshMenus();
    };

    // Whatever is sent on the program's send road: keys, the bar, paste, a clicked word.
    sentListener_ = window.program().sentTyped.add([this](std::span<const std::uint8_t> bytes) {
        for (std::uint8_t c : bytes)
            if (int m = recorder_.typed(c, *screen_)) endRecording(m);
    });
    terminal.onLineEnded = [this] { recorder_.lineFeed(); };
    window.addTickListener([this] { watchConnection(); });
}

MacroMenuWiring::~MacroMenuWiring() {
    window_.program().sentTyped.remove(sentListener_);
    terminal_.onLineEnded = nullptr;
    auto& hooks = macros_.interpreter().hooks();
    hooks.showSourceLine = nullptr;
    hooks.showVariable = nullptr;
    hooks.closeDebugger = nullptr;
    hooks.stepRequested = nullptr;
    hooks.started = macroStarted_;
    hooks.ended = macroEnded_;
    // The debugger has no parent window, so it is deleted here; data() is null when it is already
    // gone.
    delete debugger_.data();
}

void MacroMenuWiring::refreshMenus() {
    auto& menus = window_.program().menus();
    const bool recording = recorder_.recording();
    const bool running = macros_.interpreter().running();
    // For example, while recording, Run and Files are greyed and the recorder item reads Stop
    // Recorder. While a macro runs and nothing records, Run and the recorder are greyed and Files
    // stays usable.
    menus.enable(shell::cmd::MacroRun, !recording && !running);
    menus.enable(shell::cmd::MacroFiles, !recording);
    menus.enable(shell::cmd::MacroRecorder, recording || !running);
    menus.setText(shell::cmd::MacroRecorder, recording ? "&Stop Recorder ..." : "");
    window_.stateChanged();
}

// --- the debugger ---

void MacroMenuWiring::openDebugger() {
    auto& interp = macros_.interpreter();
    const std::string path = macro::debuggerSourcePath(interp.directory(), interp.currentName());
    if (!source_.open(path)) {
        interp.message(base::msg::CannotOpenFile, path); // mode stays 1: the next STEP tries again
        return;
    }
    // A window of its own, not a child of the main window: a message box over the main
    // window leaves Halt within reach.
    debugger_ = dialogs::openBuiltInDialog("DEBUG", *debugProcedure_, nullptr);
    if (!debugger_) return;
    // Each debugging session starts with an empty list of shown assignments.
    assignments_.clear();
    interp.openDebugger();
}

void MacroMenuWiring::closeDebugger() {
    macros_.interpreter().closeDebugger();
    source_.close();
    if (debugger_) debugger_->end(0);
    debugger_ = nullptr;
    window_.update();
}

void MacroMenuWiring::showLine(std::uint32_t offset) {
    if (debugger_) debugger_->setText(kDebugLine, source_.lineAt(offset));
}

void MacroMenuWiring::showVariable(const std::string& text) {
    // Assignments are kept even without a window, and every change rewrites all lines into
    // consecutive fields from kDebugFirstVariable.
    assignments_.add(text);
    if (!debugger_) return;
    const auto& lines = assignments_.lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        debugger_->setText(kDebugFirstVariable + int(i), lines[i]);
}

void MacroMenuWiring::debuggerCommand(int id) {
    auto& interp = macros_.interpreter();
    if (id == kDebugStep) {
        interp.requestStep();
    } else if (id == kDebugRun) {
        closeDebugger();
    } else if (id == kDebugHalt) {
        // Between statements the Macro toggle stops it and its end closes the window;
        // inside a box the halt waits for the box, and the window goes now.
        if (interp.executing()) {
            window_.program().pressToggle(base::Toggle::Macro);
        } else {
            closeDebugger();
            interp.requestHalt();
        }
    }
}

// --- the recorder ---

void MacroMenuWiring::startRecorder() {
    auto& program = window_.program();
    // Without an open session, the recorder gets an empty session name.
    const std::string session = program.sessionOpen() ? program.session().fileName : std::string();
    const macro::RecorderFileName name =
        macro::recorderFileName(program.settings().macroDir, session);
    if (!name.ok) {
        macros_.interpreter().message(base::msg::CannotCreateFile, name.path);
        return;
    }
    // The connection state at start is the baseline that watchConnection compares against, so an
    // existing connection is not taken as newly made.
    online_ = program.activity().status == shell::ConnectionStatus::OnLineModem ||
              program.activity().status == shell::ConnectionStatus::OnLineLocal;
    // A nonzero result is a message id: the half-started recording is abandoned, and the menus are
    // refreshed either way.
    if (int m = recorder_.start(name.path, online_, session, *screen_)) {
        macros_.interpreter().message(m, name.path);
        recorder_.abandon();
    }
    refreshMenus();
}

void MacroMenuWiring::stopRecorder() {
    auto& program = window_.program();
    const std::string path = recorder_.path();
    const bool started = program.toggles()[base::Toggle::Start].on;
    // An empty recording writes nothing and opens no dialog, while a written one offers the
    // MACROREC dialog over its file name.
    switch (recorder_.finish(started, *screen_)) {
    case macro::Recorder::Finish::Empty: break;
    case macro::Recorder::Finish::Failed:
        macros_.interpreter().message(base::msg::DiskFull, path);
        break;
    case macro::Recorder::Finish::Written: {
        macro::RecordedFileProcedure p(program.settings().macroDir,
                                       std::filesystem::path(path).filename().string(), actions_,
                                       window_);
        runDialog("MACROREC", p);
        break;
    }
    }
    refreshMenus();
}

void MacroMenuWiring::endRecording(int message) {
    macros_.interpreter().message(message, recorder_.path());
    recorder_.abandon();
    refreshMenus();
}

// Connections made and lost, whichever way (modem or direct): a preamble when one is made,
// what was typed written out when it is lost.
void MacroMenuWiring::watchConnection() {
    const auto status = window_.program().activity().status;
    const bool online = status == shell::ConnectionStatus::OnLineModem ||
                        status == shell::ConnectionStatus::OnLineLocal;
    // Only a change of online state matters, and online_ follows it even when nothing is being
    // recorded.
    if (online == online_) return;
    online_ = online;
    if (!recorder_.recording()) return;
    const std::string& session = window_.program().session().fileName;
    // Going online adds the preamble for the session, and going offline flushes what was typed. A
    // nonzero message ends the recording.
    if (int m = online ? recorder_.connectionMade(session) : recorder_.flush(*screen_))
        endRecording(m);
}

} // namespace telvora::app
