#include "app/terminal_wiring.h"

#include "comm/control_notation.h"
#include "session/session_limits.h"
#include "shell/string_table.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"
#include "terminal/keys/key_map_loader.h"
#include "terminal/keys/ui/qt_key_event.h"
#include "terminal/session_settings.h"
#include "terminal/ui/screen_view.h"
#include "terminal/ui/terminal_widget.h"

#include <QKeyEvent>
#include <QSocketNotifier>

namespace telvora::app {
namespace {

std::string expand(std::string_view text) {
    auto e = comm::ExpandControlNotation(text);
    return std::string(e.bytes.begin(), e.bytes.end());
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

TerminalWiring::TerminalWiring(shell::MainWindow& window) : QObject(&window), window_(window) {
    auto& program = window.program();
    terminal_.setReplySink(this);
    widget_ = new terminal::ui::TerminalWidget(terminal_);
    window.setTerminalWidget(widget_);
    widget_->view()->installEventFilter(this);
    connect(widget_, &terminal::ui::TerminalWidget::sendRequested, this,
            [&program](const QByteArray& b) {
                program.send({reinterpret_cast<const std::uint8_t*>(b.data()),
                              static_cast<std::size_t>(b.size())});
            });
    program.onSessionStarted = [this] { sessionStarted(); };
    program.onSessionStopped = [this] { sessionStopped(); };
    program.onReceived = [this](std::span<const std::uint8_t> b) { received(b); };
    window.addTickListener([this] { widget_->tick(); });
    window.addToggleListener([this, &program](shell::Toggle t) {
        if (t == shell::Toggle::Pause) widget_->setPaused(program.toggles().on(t));
        if (t == shell::Toggle::Split) widget_->setSplitScreen(program.toggles().on(t));
    });
    window.functionKeyBar()->keyPressed = [this, &program](int key) {
        const auto& r = program.session().record;
        const auto& fkey = r.fkeys[session::FkeyCtrlSet(r)][key];
        if (!fkey.isMacro && program.activity().state == shell::state::Terminal)
            sendText(expand(session::TextOf(fkey.command)), true);
        widget_->view()->setFocus();
    };
    window.setCommandHandler(213, [this] { widget_->copyText(); });
    window.setCommandHandler(214, [this] { widget_->paste(); });
    window.setCommandHandler(218, [this] { widget_->clearScreen(); });
    program.menus().enable(213);
}

void TerminalWiring::reply(std::span<const std::uint8_t> bytes) {
    window_.program().send(bytes);
}

void TerminalWiring::sessionStarted() {
    auto& program = window_.program();
    const auto& r = program.session().record;
    terminal_.applySettings(terminal::terminalSettingsFor(r, expand));
    terminal_.startSession();
    path_.setFilter(terminal::DisplayFilter::fromSettings(terminal_.settings()));
    widget_->applyDisplaySettings(QString::fromStdString(session::TextOf(r.fontFace)), r.fontHeight,
                                  program.settings().blockCursor);
    widget_->setPort(program.port());
    const auto load = terminal::keys::loadSessionKeyMap(session::TextOf(r.keyMapFile),
                                                        program.settings().tfsDir.value_or("."),
                                                        session::Emulation(r), keyboard_);
    if (load.messageId)
        window_.messageBox(shell::BoxKind::Ok, load.messageId,
                           shell::lineBreaks(shell::composeMessage(load.messageId, load.path)));
    program.menus().enable(214);
    if (program.port() && program.port()->fd() >= 0) {
        notifier_ = new QSocketNotifier(program.port()->fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [&program] { program.lineReady(); });
    }
}

void TerminalWiring::sessionStopped() {
    delete notifier_;
    widget_->setPort(nullptr);
}

void TerminalWiring::received(std::span<const std::uint8_t> bytes) {
    path_.feed(bytes);
    widget_->noteReceived();
}

void TerminalWiring::sendText(const std::string& bytes, bool echo) {
    if (bytes.empty()) return;
    window_.program().send(bytesOf(bytes));
    const bool localEcho = window_.program().session().record.termFlags & session::kLocalEcho;
    if (echo && localEcho) {
        terminal_.write(bytes);
        widget_->noteReceived();
    }
}

bool TerminalWiring::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        if (key(event)) return true;
    return QObject::eventFilter(watched, event);
}

// Keys through the key map. Copy and paste keys stay with the display window.
bool TerminalWiring::key(QEvent* event) {
    auto* e = static_cast<QKeyEvent*>(event);
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (e->key() == Qt::Key_Insert || (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
                                       (e->key() == Qt::Key_C || e->key() == Qt::Key_V)))
        return false;
    if (e->modifiers() & Qt::AltModifier) return false; // the menus' letters
    auto& program = window_.program();
    terminal::keys::FunctionKeys fkeys;
    const auto& r = program.session().record;
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < 8; ++k)
            fkeys[set * 8 + k] = {r.fkeys[set][k].isMacro != 0,
                                  session::TextOf(r.fkeys[set][k].command)};
    terminal::keys::KeyContext ctx;
    ctx.online = program.activity().state == shell::state::Terminal && program.port();
    ctx.keypadApplication = terminal_.modes().keypadApplication;
    ctx.cursorKeysApplication = terminal_.modes().cursorKeysApplication;
    ctx.functionKeys = &fkeys;
    const auto ev = terminal::keys::keyEventFromQt(*e);
    const auto result =
        event->type() == QEvent::KeyPress ? keyboard_.press(ev, ctx) : keyboard_.release(ev, ctx);
    sendText(result.send, true);
    if (!result.functionKeyText.empty()) sendText(expand(result.functionKeyText), true);
    if (result.lineBreak != terminal::keys::LineBreak::None && program.port())
        program.port()->setBreak(result.lineBreak == terminal::keys::LineBreak::Start);
    if (result.openHelp) window_.command(900);
    return !result.send.empty() || !result.functionKeyText.empty() ||
           result.lineBreak != terminal::keys::LineBreak::None || result.openHelp ||
           result.scroll != terminal::keys::Scroll::None;
}

} // namespace telvora::app
