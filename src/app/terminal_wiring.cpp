/*
 * Builds the terminal of the main window. The constructor creates the widget and its key filter,
 * hands the receive feed to the program as terminal owner, and subscribes to the program's
 * session, toggle, local-text and received events. Incoming data reaches terminal_ through feed_
 * and path_. The terminal's answers go back through reply(), capped by the program's count of
 * unsent bytes. Session start and session change reapply the record's settings. Teardown runs
 * unhook() on the window's tearingDown signal and again from the destructor.
 */
#include "app/terminal_wiring.h"

#include "base/string_table.h"
#include "comm/control_notation.h"
#include "session/session_limits.h"
#include "shell/command_ids.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"
#include "terminal/keys/key_map_loader.h"
#include "terminal/keys/ui/keyboard_filter.h"
#include "terminal/session_settings.h"
#include "terminal/ui/screen_view.h"
#include "terminal/ui/terminal_widget.h"

namespace telvora::app {
namespace {

// Turns control notation in the session record into raw bytes for terminalSettingsFor.
std::string expand(std::string_view text) {
    auto e = comm::ExpandControlNotation(text);
    return std::string(e.bytes.begin(), e.bytes.end());
}

} // namespace

TerminalWiring::TerminalWiring(shell::MainWindow& window)
    : QObject(&window), window_(window), keyboard_(window.program(), terminal_),
      feed_(path_, [&program = window.program()] {
          return program.activity().state == shell::state::Terminal;
      }) {
    auto& program = window.program();
    connect(&window, &shell::MainWindow::tearingDown, this, &TerminalWiring::unhook);
    terminal_.setReplySink(this);
    terminal_.setEvents(this);
    program.setTerminalOwner(&feed_);
    widget_ = new terminal::ui::TerminalWidget(terminal_);
    widgetGuard_ = widget_;
    window.setTerminalWidget(widget_);
    auto* filter = new terminal::keys::KeyboardFilter(keyboard_, this);
    widget_->view()->installEventFilter(filter);
    filter->onResult = [this](const terminal::keys::KeyResult& r) {
        if (r.openHelp) window_.command(shell::cmd::ContextHelp);
        widget_->noteReceived(); // a locally echoed key shows at once
    };
    // Paste, the split-screen line, a double-clicked word: typed, as keys are.
    connect(widget_, &terminal::ui::TerminalWidget::sendRequested, this,
            [&program](const QByteArray& b) {
                program.sendTyped({reinterpret_cast<const std::uint8_t*>(b.data()),
                                   static_cast<std::size_t>(b.size())});
            });
    localListener_ = program.localText.add([this](std::span<const std::uint8_t> bytes) {
        path_.acceptLocal(bytes);
        widget_->noteReceived();
    });
    program.sessionStarted.add([this] { sessionStarted(); });
    sessionListener_ = program.sessionChanged.add([this] { applySession(); });
    program.sessionStopped.add([this] { sessionStopped(); });
    program.received.add([this] { widget_->noteReceived(); });
    window.addTickListener([this] { widget_->tick(); });
    toggleListener_ = program.toggled.add([this, &program](base::Toggle t) {
        if (t == base::Toggle::Pause) widget_->setPaused(program.toggles().on(t));
        if (t == base::Toggle::Split) widget_->setSplitScreen(program.toggles().on(t));
    });
    window.functionKeyBar()->keyPressed = [this, &program](int key) {
        keyboard_.pressBarKey(session::FkeyCtrlSet(program.session().record), key);
        // Focus goes back to the view, so typing after a click on the bar reaches the terminal.
        widget_->view()->setFocus();
    };
    window.setCommandHandler(shell::cmd::CopyText, [this] { widget_->copyText(); });
    window.setCommandHandler(shell::cmd::Paste, [this] { widget_->paste(); });
    window.setCommandHandler(shell::cmd::ClearScreen, [this] { widget_->clearScreen(); });
    program.menus().enable(shell::cmd::CopyText);
}

TerminalWiring::~TerminalWiring() {
    unhook();
    // delete on a null pointer does nothing, so a widget the window has already deleted is
    // skipped.
    delete widgetGuard_.data();
}

void TerminalWiring::unhook() {
    // unhook is called from tearingDown and from the destructor, and this flag makes the second
    // call do nothing. Only the three listeners whose ids were kept are removed.
    if (!hooked_) return;
    hooked_ = false;
    window_.program().localText.remove(localListener_);
    window_.program().sessionChanged.remove(sessionListener_);
    window_.program().toggled.remove(toggleListener_);
}

// A host that asks faster than the line drains loses the excess answers, not memory.
constexpr std::size_t kMaxWaitingAnswers = 4096;

void TerminalWiring::reply(std::span<const std::uint8_t> bytes) {
    // An answer is dropped whole, never cut. With 4000 bytes unsent, a 100-byte answer (4100) is
    // dropped, while a 96-byte one (4096) is sent.
    if (window_.program().unsent() + bytes.size() > kMaxWaitingAnswers) return;
    window_.program().send(bytes);
}

void TerminalWiring::beep() {
    window_.beep();
}

void TerminalWiring::sessionStarted() {
    // The new screen takes its size from the settings: they come first.
    terminal_.applySettings(
        terminal::terminalSettingsFor(window_.program().session().record, expand));
    terminal_.startSession();
    applySession();
    widget_->setOnline(true);
    // Paste is enabled only once a session starts; CopyText was already enabled in the
    // constructor.
    window_.program().menus().enable(shell::cmd::Paste);
}

void TerminalWiring::applySession() {
    auto& program = window_.program();
    const auto& r = program.session().record;
    terminal_.applySettings(terminal::terminalSettingsFor(r, expand));
    // The filter is built from terminal_.settings(), so it must follow the applySettings above to
    // see this record's values.
    path_.setFilter(terminal::DisplayFilter::fromSettings(terminal_.settings()));
    widget_->applyDisplaySettings(QString::fromStdString(session::TextOf(r.fontFace)), r.fontHeight,
                                  program.settings().blockCursor);
    keyboard_.loadKeyMap();
}

void TerminalWiring::sessionStopped() {
    widget_->setOnline(false);
    // The disconnect released Pause and Split.
    widget_->setPaused(false);
    widget_->setSplitScreen(false);
}

} // namespace telvora::app
