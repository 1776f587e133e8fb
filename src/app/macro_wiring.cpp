/*
 * Puts a macro interpreter into the main window. The constructor builds it with start and end
 * hooks that grey Macro Run and the recorder while a macro runs. It also gives the interpreter a
 * clipboard, a WindowProgram for its program built-ins and a receive-path byte observer, and hooks
 * the dispatcher's time-outs and attention resume. Each tick runs one bounded slice, and received
 * text may queue one more.
 */
#include "app/macro_wiring.h"

#include "app/macro_window_program.h"
#include "app/terminal_wiring.h"

#include "macro/core_builtins.h"
#include "macro/program_builtins.h"
#include "macro/receive_wait.h"
#include "macro/ui/qt_clipboard.h"
#include "session/session_record.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "terminal/receive_path.h"

#include <QElapsedTimer>
#include <QTimer>

namespace telvora::app {
namespace {

// A slice never runs past one tick, so the window answers input in time.
constexpr qint64 kSliceMs = 50;

} // namespace

MacroWiring::MacroWiring(shell::MainWindow& window, TerminalWiring& terminalWiring,
                         shell::ProgramFacade& facade)
    : window_(window) {
    terminal::ReceivePath& receivePath = terminalWiring.receivePath();
    auto& program = window.program();
    macro::MacroHooks hooks;
    hooks.started = [this] {
        window_.program().menus().enable(shell::cmd::MacroRun, false);
        window_.program().menus().enable(shell::cmd::MacroRecorder, false);
        refreshToggle();
    };
    hooks.ended = [this] {
        access_->setDialogsDisabled(false); // DISABLE( lasts as long as its macro
        window_.program().menus().enable(shell::cmd::MacroRun);
        window_.program().menus().enable(shell::cmd::MacroRecorder);
        refreshToggle();
        if (onMacroEnded) onMacroEnded();
    };
    interp_ = std::make_unique<macro::Interpreter>(window, std::move(hooks));
    interp_->setMacroDirectory(program.settings().macroDir);
    static macro::QtMacroClipboard clipboard; // CLIPTOFILE( and FILETOCLIP(
    interp_->core().setClipboard(&clipboard);
    access_ = std::make_unique<WindowProgram>(window, terminalWiring, facade);
    interp_->program().setProgram(access_.get());
    auto& terminal = receivePath.terminal();
    // The predicate is false for a 0x1b byte and for any byte while the terminal has a sequence in
    // progress; terminal is held by reference, so the receive path must outlive the wait.
    wait_ = std::make_unique<macro::ReceiveWait>(*interp_, [&terminal](std::uint8_t b) {
        return b != 0x1b && !terminal.sequenceInProgress();
    });
    receivePath.setMacroWait(wait_.get());
    auto& h = program.dispatcher().hooks();
    h.macroTimeouts = [this](std::uint32_t) { interp_->onTick(); };
    h.resumeMacroAfterAttention = [this] { interp_->resume(); };
    // Answers only for the Macro toggle and gives false for every other; later wirings take this
    // function and chain to it.
    program.toggleAction = [this](base::Toggle t, bool turnOn) {
        return t == base::Toggle::Macro && toggle(turnOn);
    };
    window.addTickListener([this] { runSlice(); });
    program.received.add([this] { wakeOnLine(); });
}

void MacroWiring::runSlice() {
    if (!interp_->running()) return;
    QElapsedTimer slice;
    slice.start();
    // The interpreter asks the lambda when to yield: with kSliceMs at 50, a slice begun at t stops
    // once t+50 ms has passed.
    interp_->runSlice([&slice] { return slice.elapsed() >= kSliceMs; });
}

// A macro that waits by polling sleeps until the next tick, but what just came from the
// line (a transfer starting, a prompt) may be what it waits for: it looks once more as soon
// as the receive pass is over, not from inside it.
void MacroWiring::wakeOnLine() {
    // Many received notifications before the queued call runs give a single slice, and nothing is
    // queued unless the macro waits by polling.
    if (wakePending_ || !interp_->waitsByPolling()) return;
    wakePending_ = true;
    // Tying the zero-delay call to wakeContext_ drops it if this wiring is destroyed before it
    // runs.
    QTimer::singleShot(0, &wakeContext_, [this] {
        wakePending_ = false;
        runSlice();
    });
}

MacroWiring::~MacroWiring() {
    // The dispatcher belongs to the window's program, so its hooks are cleared before interp_ is
    // destroyed.
    window_.program().dispatcher().hooks().macroTimeouts = nullptr;
    window_.program().dispatcher().hooks().resumeMacroAfterAttention = nullptr;
}

bool MacroWiring::toggle(bool turnOn) {
    if (!turnOn) {
        interp_->stop();
        return true;
    }
    // An empty macro file name gives false without starting anything, so the toggle stays off.
    const std::string name = session::TextOf(window_.program().session().record.macroFile);
    return !name.empty() && interp_->start(name, window_.program().settings().macroDir);
}

void MacroWiring::refreshToggle() {
    auto& f = window_.program().toggles()[base::Toggle::Macro];
    // On follows the interpreter, not the request; a running macro also clears disabled so it can
    // be switched off.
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
