/*
 * Hosts the Program object and acts as its window. It builds the menus from mainMenu(), the toggle
 * shortcuts and the three bottom bars, and it routes every menu and shortcut id through command().
 * It also answers the Program's calls back for message boxes, status text, the clock and state
 * changes. Each command ends in refresh(), which pulls the enabled states, captions, toggles and
 * function-key labels from the Program. A 55 ms timer drives Program::tick and the tick listeners.
 * Closing waits for a hang-up and can refuse while a transfer or a message is pending.
 */
#include "shell/ui/main_window.h"

#include "base/string_table.h"
#include "comm/modem_sim/modem_port.h"
#include "dialogs/ui/built_dialog.h"
#include "session/session_limits.h"
#include "shell/command_ids.h"
#include "shell/menu_model.h"
#include "shell/settings_file.h"
#include "shell/system_defaults.h"
#include "shell/ui/help_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace telvora::shell {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// One tick of the program's timer, in milliseconds.
constexpr int kTickMs = 55;
// The close sequence waits at most this long for a hang-up to finish.
constexpr int kCloseWaitMs = 5000;

} // namespace

MainWindow::MainWindow(ProgramSettings settings, std::string settingsPath,
                       platform::PortOpener opener)
    : settingsPath_(std::move(settingsPath)) {
    // Without an opener, one is built from the settings path before the Program is created and
    // receives it.
    if (!opener) opener = comm::modem::ProgramPortOpener(settingsPath_);
    program_ = std::make_unique<Program>(*this, std::move(settings), std::move(opener));
    program_->pressStart = [this] { command(cmd::StartSession); };
    setWindowTitle(qs(base::str(1020)));
    auto* central = new QWidget(this);
    column_ = new QVBoxLayout(central);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    terminal_ = new QWidget(central);
    terminal_->setObjectName("terminalArea");
    terminal_->setAutoFillBackground(true);
    QPalette pal = terminal_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    terminal_->setPalette(pal);
    fkeyBar_ = new FunctionKeyBar(central);
    // Stays hidden until refresh finds an open session that wants its function keys shown.
    fkeyBar_->hide();
    statusBar_ = new StatusBar(central);
    commandBar_ = new CommandBar(central);
    column_->addWidget(terminal_, 1);
    column_->addWidget(fkeyBar_);
    column_->addWidget(statusBar_);
    column_->addWidget(commandBar_);
    setCentralWidget(central);
    commandBar_->pressed = [this](base::Toggle t) { pressToggle(t); };
    fkeyBar_->setPressed = [this] {
        auto& r = program_->session().record;
        // Flips between set 0 and set 1: any nonzero current set goes to 0.
        r.fkeyCtrlSet = session::FkeyCtrlSet(r) ? 0 : 1;
        refresh();
    };
    buildMenus();
    buildToggleShortcuts();
    handlers_.insert(cmd::SystemDefaults, [this] { openSystemDefaults(); });
    handlers_.insert(cmd::Exit, [this] { close(); });
    handlers_.insert(cmd::About, [this] { showAbout(); });
    for (int id : {cmd::ToolClipboard, cmd::ToolControl, cmd::ToolPrintManager, cmd::ToolKeymap,
                   cmd::ToolDialogEditor, cmd::ToolUtility})
        handlers_.insert(id, [this, id] { startTool(id); });
    for (int id : {cmd::HelpIndex, cmd::HelpKeyboard, cmd::HelpCommands, cmd::HelpProcedures,
                   cmd::HelpUsingHelp, cmd::HelpMacroReference})
        handlers_.insert(id, [this, id] { openHelp(id); });
    handlers_.insert(cmd::ContextHelp, [this] { openHelp(helpContext_); });
    handlers_.insert(cmd::StartSession, [this] {
        // A paused program is unpaused before Start is pressed.
        if (program_->toggles().on(base::Toggle::Pause)) pressToggle(base::Toggle::Pause);
        pressToggle(base::Toggle::Start);
    });
    // On every tick the Program runs before the listeners, so the listeners see the state after
    // the tick.
    connect(&tickTimer_, &QTimer::timeout, this, [this] {
        program_->tick();
        for (auto& l : tickListeners_)
            l();
    });
    tickTimer_.start(kTickMs);
    resize(800, 560);
    refresh();
}

MainWindow::~MainWindow() {
    // The timer stops before tearingDown is emitted, so no tick runs while receivers tear down.
    tickTimer_.stop();
    emit tearingDown();
}

void MainWindow::buildMenus() {
    for (const auto& popup : mainMenu()) {
        QMenu* m = menuBar()->addMenu(qs(popup.title));
        // The filter lets an F1 pressed inside an open menu reach eventFilter.
        m->installEventFilter(this);
        const int context = popup.helpContext;
        connect(m, &QMenu::aboutToShow, this, [this, context] { helpContext_ = context; });
        for (const auto& item : popup.items) {
            if (item.id == 0) {
                m->addSeparator();
                continue;
            }
            QString text = qs(item.text);
            // Item text has the form "caption\tshortcut": "&Save\tCtrl+S" gives the caption &Save
            // and the shortcut Ctrl+S.
            QString shortcut = text.section('\t', 1);
            QAction* a = m->addAction(text.section('\t', 0, 0));
            // The id kept in the action's data lets eventFilter find the highlighted item when F1
            // is pressed.
            a->setData(item.id);
            if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
            const int id = item.id;
            connect(a, &QAction::triggered, this, [this, id] { command(id); });
            connect(a, &QAction::hovered, this,
                    [this, id] { helpContext_ = helpContextForItem(id, helpContext_); });
            actions_.insert(id, a);
        }
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { command(cmd::ContextHelp); });
}

// Alt+letter presses a toggle when no menu title uses that letter.
void MainWindow::buildToggleShortcuts() {
    QString titleLetters;
    for (const auto& popup : mainMenu()) {
        auto amp = popup.title.find('&');
        // Takes the letter after the first & in each title, upper-cased, so "&File" adds F.
        if (amp != std::string::npos && amp + 1 < popup.title.size())
            titleLetters += QChar(popup.title[amp + 1]).toUpper();
    }
    for (char letter : {'C', 'P', 'S', 'M', 'I', 'L'}) {
        if (titleLetters.contains(QChar(letter))) continue;
        base::Toggle t;
        base::toggleForLetter(letter, t);
        auto* sc = new QShortcut(QKeySequence(QString("Alt+%1").arg(letter)), this);
        connect(sc, &QShortcut::activated, this, [this, t] { pressToggle(t); });
    }
}

void MainWindow::pressToggle(base::Toggle t) {
    program_->pressToggle(t);
    refresh();
}

void MainWindow::setTerminalWidget(QWidget* w) {
    // replaceWidget returns the layout item that held the old widget; the item is deleted now, and
    // the widget later, after any event it is still handling.
    delete column_->replaceWidget(terminal_, w);
    terminal_->deleteLater();
    terminal_ = w;
    w->setFocus();
}

void MainWindow::setCommandHandler(int id, std::function<void()> handler) {
    handlers_.insert(id, std::move(handler));
    // Marks the id as provided so the menus may enable it; refresh then shows the change.
    program_->menus().provide(id);
    refresh();
}

void MainWindow::command(int id) {
    auto it = handlers_.find(id);
    // A handler runs only while its menu item is enabled, except ContextHelp, which always runs;
    // an id without a handler only refreshes.
    if (it != handlers_.end() && program_->menus().enabled(id))
        it.value()();
    else if (it != handlers_.end() && id == cmd::ContextHelp)
        it.value()();
    refresh();
}

void MainWindow::runStartup(const StartupCommand& c) {
    if (c.notInstalled) messageBox(base::BoxKind::Ok, 1506, base::lineBreaks(base::str(1506)));
    // The startup commands are queued with a zero timer, so they run from the event loop instead
    // of inside this call; only the not-installed message is shown at once.
    if (c.command == kStartSystemDefaults)
        QTimer::singleShot(0, this, [this] { command(cmd::SystemDefaults); });
    else if (c.command == kStartClose)
        QTimer::singleShot(0, this, [this] { close(); });
    else if (c.command != kStartNothing && handlers_.contains(c.command))
        QTimer::singleShot(0, this, [this, c] { command(c.command); });
}

void MainWindow::refresh() {
    const auto& menus = program_->menus();
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        it.value()->setEnabled(menus.enabled(it.key()));
        const std::string text = menus.text(it.key());
        // An empty text from the menus leaves the caption to the loop below, which restores the
        // static caption from the menu model.
        if (!text.empty()) it.value()->setText(qs(text));
    }
    for (const auto& popup : mainMenu())
        for (const auto& item : popup.items)
            if (item.id && menus.text(item.id).empty() && actions_.contains(item.id))
                actions_[item.id]->setText(qs(item.text).section('\t', 0, 0));
    // The names are passed empty, so the captions are built without a capture or macro name.
    commandBar_->show(program_->toggles(), "", "");
    const auto& r = program_->session().record;
    fkeyBar_->setVisible(program_->sessionOpen() && r.showFunctionKeys);
    std::array<std::string, 8> labels;
    const int set = session::FkeyCtrlSet(r);
    for (int i = 0; i < 8; ++i)
        labels[i] = session::TextOf(r.fkeys[set][i].label);
    fkeyBar_->show(labels, set);
    // The title changes only while a session is open; when a session closes, the last title stays.
    if (program_->sessionOpen()) setWindowTitle(qs(program_->sessionTitle()));
}

base::Button MainWindow::messageBox(base::BoxKind kind, int textId, const std::string& text) {
    (void)textId;
    // Blocks here, in a nested event loop, until the program is in front.
    if (!isActive()) waitForAttention();
    inMessageBox_ = true;
    // Over the window the user works in: a dialog of ours that asked, else the main window.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    if (!owner) owner = this;
    QMessageBox box(kind == base::BoxKind::Ok ? QMessageBox::Warning : QMessageBox::Question,
                    qs(base::str(1010)), qs(text), QMessageBox::NoButton, owner);
    box.setWindowModality(Qt::WindowModal); // the macro debugger's Halt stays within reach
    switch (kind) {
    case base::BoxKind::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case base::BoxKind::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case base::BoxKind::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const int r = box.exec();
    inMessageBox_ = false;
    // Any other result, Ok included, maps to Ok.
    switch (r) {
    case QMessageBox::Yes: return base::Button::Yes;
    case QMessageBox::No: return base::Button::No;
    case QMessageBox::Cancel: return base::Button::Cancel;
    default: return base::Button::Ok;
    }
}

// A message must not appear behind other windows: beep, flash the caption about twice a
// second and show it only once the user has brought the window to the front.
void MainWindow::waitForAttention() {
    if (isMinimized()) showNormal();
    raise();
    beep();
    // While attention is Message, closeEvent refuses to close, because this loop is still running.
    program_->activity().attention = Attention::Message;
    QEventLoop loop;
    QTimer flash;
    connect(&flash, &QTimer::timeout, &loop, [this, &loop] {
        if (isActive())
            loop.quit();
        else
            flashCaption();
    });
    // 9 ticks of 55 ms gives 495 ms between checks and flashes.
    flash.start(9 * kTickMs);
    flashCaption();
    loop.exec();
    program_->activity().attention = Attention::None;
}

void MainWindow::statusMessage(const std::string& text) {
    statusBar_->setMessage(qs(text));
}
void MainWindow::beep() {
    QApplication::beep();
}
void MainWindow::flashCaption() {
    QApplication::alert(this, 500);
}
// In front means the program as a whole has the focus: the main window or any of its
// dialogs and message boxes. Only another program in front, or the main window minimised,
// makes the user wait for attention. A main window not shown yet has nothing to wait for.
bool MainWindow::isActive() const {
    if (!isVisible()) return true;
    return QGuiApplication::applicationState() == Qt::ApplicationActive && !isMinimized();
}
void MainWindow::showClock(const std::string& text) {
    statusBar_->setClock(qs(text));
}
void MainWindow::stateChanged() {
    refresh();
}

bool MainWindow::saveSettings(const ProgramSettings& s) {
    // The Program keeps the new settings even when writing the file fails.
    program_->settings() = s;
    std::string why;
    if (saveSettingsFile(settingsPath_, s, &why)) return true;
    messageBox(base::BoxKind::Ok, 0,
               "Cannot write the settings file " + settingsPath_ + ":\n" + why);
    return false;
}

void MainWindow::openSystemDefaults() {
    SystemDefaultsProcedure proc(program_->settings(), *this);
    auto t = dialogs::builtInDialog("SYSTEM");
    if (!t) return;
    // Wraps the procedure so that F1 in the dialog opens the help window while the dialog stays
    // open; helpRequested is cleared so that one press opens help only once.
    struct HelpWatch : dialogs::DialogProcedure {
        SystemDefaultsProcedure& inner;
        MainWindow& w;
        HelpWatch(SystemDefaultsProcedure& p, MainWindow& mw) : inner(p), w(mw) {}
        void init(dialogs::DialogItems& i) override { inner.init(i); }
        void command(dialogs::DialogItems& i, int id, dialogs::Notify n) override {
            inner.command(i, id, n);
            if (inner.helpRequested) {
                const int ctx = inner.helpRequested;
                inner.helpRequested = 0;
                HelpViewer::show(&w, ctx);
            }
        }
    } watch(proc, *this);
    dialogs::BuiltDialog dialog(*t, &watch, this);
    // The settings are saved only on OK; Cancel and any other end discard the copy.
    if (dialog.run() == dialogs::IdOk) saveSettings(proc.result());
}

void MainWindow::openHelp(int context) {
    // The index, using-help and macro-reference ids are their own contexts. Ids from HelpKeyboard
    // to HelpProcedures map to (id - 300) * 10, so 302 would map to 20. Anything else, such as a
    // popup's context, is used as given.
    if (context == cmd::HelpIndex || context == cmd::HelpUsingHelp ||
        context == cmd::HelpMacroReference)
        HelpViewer::show(this, context);
    else if (context >= cmd::HelpKeyboard && context <= cmd::HelpProcedures)
        HelpViewer::show(this, (context - 300) * 10);
    else
        HelpViewer::show(this, context);
}

// The system-menu tools: the key-map and dialog editors beside this program (or on the
// PATH), and the desktop's own control panel, clipboard viewer and printer manager.
void MainWindow::startTool(int id) {
    QStringList candidates;
    switch (id) {
    case cmd::ToolClipboard: candidates = {"xclipboard", "diodon", "copyq"}; break;
    case cmd::ToolControl:
        candidates = {"gnome-control-center", "systemsettings", "xfce4-settings-manager"};
        break;
    case cmd::ToolPrintManager: candidates = {"system-config-printer"}; break;
    case cmd::ToolKeymap: candidates = {"tvkeymap"}; break;
    case cmd::ToolDialogEditor: candidates = {"tvdlged"}; break;
    case cmd::ToolUtility: candidates = {"tvutil"}; break;
    }
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& name : candidates) {
        QStringList places = {here + "/" + name,
                              here + "/../../tools/" +
                                  QString(name).remove("tv").replace("dlged", "dlgedit") + "/" +
                                  name};
        // The last hit has priority: the tools tree beside the build first, then the program's
        // directory, then the PATH. "tvdlged" loses "tv" and becomes "dlgedit", giving
        // here/../../tools/dlgedit/tvdlged.
        QString found = QStandardPaths::findExecutable(name);
        for (const QString& p : places)
            if (QFileInfo(p).isExecutable()) found = p;
        // A candidate that is found but fails to start falls through to the next one.
        if (!found.isEmpty() && QProcess::startDetached(found, {"--config", qs(settingsPath_)}))
            return;
    }
    // The message names only the first candidate.
    statusMessage("Cannot start " + candidates.value(0).toStdString());
}

void MainWindow::showAbout() {
    QMessageBox::about(this, "About " + qs(base::str(1010)),
                       QString("<b>%1</b> %2<br>A communications program for serial lines "
                               "and modems.")
                           .arg(qs(base::str(1010)), QCoreApplication::applicationVersion()));
}

// F1 in an open menu closes it and opens help for the highlighted item.
bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        if (auto* m = qobject_cast<QMenu*>(watched)) {
            // Separators carry no data, so F1 on a separator keeps the popup's context.
            if (QAction* a = m->activeAction(); a && a->data().isValid())
                helpContext_ = helpContextForItem(a->data().toInt(), helpContext_);
            m->close();
            // Help opens from the event loop, after the menu has closed.
            QTimer::singleShot(0, this, [this] { openHelp(helpContext_); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    auto& a = program_->activity();
    // A message is still waiting in waitForAttention, so the window is brought back and the close
    // is refused.
    if (a.attention != Attention::None) {
        showNormal();
        e->ignore();
        return;
    }
    // In AwaitConnect, Start is pressed to stop the wait before closing.
    if (a.state == state::AwaitConnect) program_->pressToggle(base::Toggle::Start);
    QElapsedTimer waited;
    waited.start();
    auto hangingUp = [&a] {
        return a.state == state::HangUp1 || a.state == state::HangUp2 ||
               a.state == state::HangUp3 || a.state == state::CarrierCheck;
    };
    auto waitForHangUp = [&] {
        waited.restart();
        // Events keep flowing in 55 ms slices so the hang-up can progress; after 5 s the close
        // goes on regardless.
        while (hangingUp() && waited.elapsed() < kCloseWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, kTickMs);
    };
    waitForHangUp();
    // Only a session of type 0 with Start on asks first; a running transfer refuses the close
    // outright.
    if (program_->toggles().on(base::Toggle::Start) &&
        session::SessionTypeOf(program_->session().record) == 0) {
        if (program_->transferRunning && program_->transferRunning()) {
            messageBox(base::BoxKind::Ok, 4059, base::lineBreaks(base::str(4059)));
            e->ignore();
            return;
        }
        if (messageBox(base::BoxKind::YesNo, 4051, base::lineBreaks(base::str(4051))) !=
            base::Button::Yes) {
            e->ignore();
            return;
        }
        program_->pressToggle(base::Toggle::Start);
        waitForHangUp(); // a modem is told to hang up before the program goes
    }
    // No tick runs once the close is accepted.
    tickTimer_.stop();
    e->accept();
}

} // namespace telvora::shell
