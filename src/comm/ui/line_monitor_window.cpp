// The line monitor window.
#include "comm/ui/line_monitor_window.h"

#include "dialogs/ui/built_dialog.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/main_window.h"

#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

namespace telvora::comm::ui {
namespace {

// Space between the main window and the monitor beside it, in pixels.
constexpr int kGap = 8;

// A key that types a character (not a shortcut, not a control key).
bool typesCharacter(const QKeyEvent& k) {
    if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = k.text();
    return !t.isEmpty() && t.at(0).isPrint();
}

} // namespace

LineMonitorWindow::LineMonitorWindow(shell::MainWindow& window)
    : QObject(&window), window_(window) {}

LineMonitorWindow::~LineMonitorWindow() {
    // The program may be gone already: the dialog must not report its end to it.
    if (dialog_) {
        dialog_->disconnect(this);
        dialog_->removeEventFilter(this);
        delete dialog_.data();
    }
}

void LineMonitorWindow::open() {
    if (open_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    delete dialog_.data(); // a closed one not yet deleted holds the old procedure
    auto& program = window_.program();
    procedure_ = std::make_unique<LineMonitorProcedure>(model_, window_, [&program] {
        return MonitorSummaryFor(program.session().record, program.port());
    });
    procedure_->onHelp = [this](int context) { shell::HelpViewer::show(&window_, context); };
    dialog_ = dialogs::openBuiltInDialog("MONITOR", *procedure_, &window_);
    if (!dialog_) return;
    open_ = true;
    dialog_->installEventFilter(this);
    connect(dialog_, &QDialog::finished, this, [this] { closed(); });
    // Beside the main window, inside the screen.
    const QRect main = window_.frameGeometry();
    int x = main.right() + kGap;
    if (QScreen* screen = window_.screen())
        x = std::min(x, screen->availableGeometry().right() - dialog_->frameGeometry().width());
    dialog_->move(std::max(x, 0), main.top());
    program.menus().enable(kMonitorCommand, false);
    window_.stateChanged();
}

void LineMonitorWindow::closed() {
    open_ = false;
    dialog_->removeEventFilter(this);
    window_.program().menus().enable(kMonitorCommand, true);
    window_.stateChanged();
}

void LineMonitorWindow::lineEvent(shell::Program::LineEvent e,
                                  std::span<const std::uint8_t> bytes) {
    if (!open_) return;
    using E = shell::Program::LineEvent;
    switch (e) {
    case E::Received:
        for (std::uint8_t b : bytes)
            procedure_->received(b);
        break;
    case E::Sent:
        for (std::uint8_t b : bytes)
            procedure_->sent(b);
        break;
    case E::Opened: procedure_->portOpened(*dialog_); break;
    case E::Closed: procedure_->portClosed(*dialog_); break;
    }
}

void LineMonitorWindow::tick() {
    platform::SerialPort* port = window_.program().port();
    // Errors are taken on every tick so that opening the monitor shows no stale one.
    const std::uint16_t errors = port ? port->takeErrors() : 0;
    if (!open_) return;
    // The platform's ports do not report the XOFF states: those lamps stay greyed.
    const MonitorLamps lamps = port ? LampsFrom(port->modemLines(), false, false) : MonitorLamps{};
    procedure_->tick(*dialog_, lamps, errors);
}

bool LineMonitorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only keys while open: the dialog also sends events here while it is being destroyed.
    if (event->type() == QEvent::KeyPress && open_ && watched == dialog_ &&
        typesCharacter(*static_cast<QKeyEvent*>(event))) {
        procedure_->keyTyped();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void installLineMonitor(shell::MainWindow& window) {
    auto* monitor = new LineMonitorWindow(window);
    auto& program = window.program();
    auto lineEvents = program.onLineEvent;
    program.onLineEvent = [lineEvents, monitor](shell::Program::LineEvent e,
                                                std::span<const std::uint8_t> bytes) {
        if (lineEvents) lineEvents(e, bytes);
        monitor->lineEvent(e, bytes);
    };
    auto& hooks = program.dispatcher().hooks();
    auto refresh = hooks.refreshMonitor;
    hooks.refreshMonitor = [refresh, monitor] {
        if (refresh) refresh();
        monitor->tick();
    };
    program.menus().enable(kMonitorCommand);
    window.setCommandHandler(kMonitorCommand, [monitor] { monitor->open(); });
}

} // namespace telvora::comm::ui
