#include "app/macro_window_program.h"

#include "app/ascii_wiring.h"
#include "app/print_wiring.h"
#include "app/terminal_wiring.h"
#include "app/transfer_wiring.h"
#include "comm/control_notation.h"
#include "comm/port_config.h"
#include "session/current_session.h"
#include "session/session_limits.h"
#include "shell/command_ids.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"
#include "terminal/receive_path.h"
#include "terminal/ui/terminal_widget.h"
#include "transfer/protocol.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace telvora::app {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

shell::Toggle toggleOf(macro::ProgramToggle t) {
    return shell::Toggle(int(t));
}

// The key a virtual-key code of the old keyboard layer names (SENDSPECKEY().
int qtKeyOf(int vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    switch (vk) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    default: return 0;
    }
}

// Delivered at once, in order, so what the macro does next comes after its keys.
void keyEvent(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
              const QString& text = {}) {
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(to, &e);
}

void pressKey(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    keyEvent(to, QEvent::KeyPress, key, mods, text);
    keyEvent(to, QEvent::KeyRelease, key, mods, text);
}

// A character typed on a US layout: its key, and whether Shift is held for it.
std::pair<int, bool> keyOfChar(char ch) {
    static const char* shifted = "~!@#$%^&*()_+{}|:\"<>?";
    static const char* plain = "`1234567890-=[]\\;',./";
    if (ch >= 'a' && ch <= 'z') return {ch - 'a' + 'A', false};
    if (ch >= 'A' && ch <= 'Z') return {ch, true};
    if (ch == '\r' || ch == '\n') return {Qt::Key_Return, false};
    if (ch == '\t') return {Qt::Key_Tab, false};
    if (ch == 27) return {Qt::Key_Escape, false};
    if (ch == 8) return {Qt::Key_Backspace, false};
    if (const char* p = std::strchr(shifted, ch); ch && p) return {plain[p - shifted], true};
    return {static_cast<unsigned char>(ch), false};
}

} // namespace

std::size_t HeldStream::take(std::span<const std::uint8_t> bytes) {
    const std::size_t n = std::min(bytes.size(), kCapacity - std::min(kCapacity, bytes_.size()));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    return n;
}

WindowProgram::WindowProgram(shell::MainWindow& window, TerminalWiring& terminal)
    : window_(window), terminal_(terminal) {}

WindowProgram::~WindowProgram() {
    closeDialogs();
    if (holding_) program().releaseLine(&held_);
}

shell::Program& WindowProgram::program() const {
    return window_.program();
}

session::SessionRecord& WindowProgram::sessionRecord() {
    return program().session().record;
}

macro::ProgramWideSettings& WindowProgram::programSettings() {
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

void WindowProgram::programSettingsChanged() {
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

bool WindowProgram::sessionStarted() const {
    return program().toggles()[shell::Toggle::Start].on;
}

bool WindowProgram::terminalIdle() const {
    return program().activity().state == shell::state::Terminal;
}

void WindowProgram::send(std::span<const std::uint8_t> bytes) {
    program().send(bytes);
}

std::size_t WindowProgram::outputWaiting() const {
    return program().unsent();
}

int WindowProgram::connectionStatus() const {
    return int(program().activity().status);
}

bool WindowProgram::transferRunning() const {
    return program().transferRunning && program().transferRunning();
}

void WindowProgram::setStatusLine(std::string_view text) {
    window_.statusMessage(std::string(text));
}

std::string WindowProgram::statusLine() const {
    return window_.statusBarWidget()->message().toStdString();
}

// --- sessions and toggles ---

bool WindowProgram::toggleOn(macro::ProgramToggle t) const {
    return program().toggles().on(toggleOf(t));
}

bool WindowProgram::toggleEnabled(macro::ProgramToggle t) const {
    return program().toggles().enabled(toggleOf(t));
}

void WindowProgram::pressToggle(macro::ProgramToggle t) {
    // Start and stop as the menu does it (Pause released first).
    if (t == macro::ProgramToggle::Start)
        window_.command(shell::cmd::StartSession);
    else
        program().pressToggle(toggleOf(t));
    window_.stateChanged();
}

void WindowProgram::enableToggle(macro::ProgramToggle t, bool on) {
    program().toggles()[toggleOf(t)].disabled = !on;
    window_.stateChanged();
}

void WindowProgram::startSession() {
    startingFromMacro_ = true;
    window_.command(shell::cmd::StartSession);
    startingFromMacro_ = false;
}

void WindowProgram::newSession() {
    session::CurrentSession fresh;
    fresh.reset();
    fresh.directory = program().settings().tfsDir.value_or(".");
    program().applySession(fresh);
    window_.stateChanged();
}

int WindowProgram::openSession(std::string_view name, std::string_view password, int mode) {
    session::CurrentSession opened = program().session();
    session::OpenByNameContext context;
    context.sessionDirectory = program().settings().tfsDir.value_or(".");
    context.sessionStarted = sessionStarted();
    context.host = &window_;
    const int result = session::OpenSessionByName(opened, name, password, context);
    if (result != session::kOpened) return result;
    // Opened unattended (mode 2 or 3), a modem session waits for calls: its start answers
    // instead of dialing and needs no number. The session's own macro is not started:
    // this macro is the one running.
    program().openSession(opened, session::StartAsConfigured(mode), session::Unattended(mode));
    window_.stateChanged();
    return result;
}

bool WindowProgram::saveSessionAs(std::string_view name) {
    return session::SaveCurrentSessionAs(program().session(), name,
                                         program().settings().tfsDir.value_or("."), &window_);
}

// Posted: the macro's instruction returns first, and the window closes as the user's
// close does (the close sequence may still refuse while a transfer runs).
void WindowProgram::closeProgram() {
    QTimer::singleShot(0, &window_, [w = &window_] { w->close(); });
}

void WindowProgram::writeProgramSettings() {
    window_.saveSettings(program().settings());
}

void WindowProgram::activateSession() {
    terminal_.applySession();
    if (program().line()) program().line()->configure(comm::LineSettingsFor(sessionRecord()));
    window_.stateChanged();
}

void WindowProgram::dial(std::string_view number) {
    auto& r = sessionRecord();
    if (!number.empty()) session::SetText(r.dialNumber, number);
    if (!sessionStarted()) {
        startSession();
        return;
    }
    for (const std::string& field :
         {session::TextOf(r.modemDialPrefix), session::TextOf(r.dialNumber),
          session::TextOf(r.modemDialSuffix)}) {
        const auto t = comm::ExpandControlNotation(field);
        if (!t.bytes.empty()) send(t.bytes);
    }
}

// --- the terminal and the received stream ---

void WindowProgram::clearScreen() {
    terminal_.widget()->clearScreen();
}

void WindowProgram::pasteClipboard() {
    if (sessionStarted()) terminal_.widget()->paste();
}

// As if received, but not from the line: no monitor, no auto-start, no answers.
void WindowProgram::display(std::span<const std::uint8_t> bytes) {
    terminal::ReceivePath& path = terminal_.receivePath();
    const bool playback = path.terminal().playback();
    path.setPlayback(true);
    path.feed(bytes);
    path.setPlayback(playback);
    terminal_.widget()->noteReceived();
}

void WindowProgram::printText(std::span<const std::uint8_t> bytes) {
    if (print_)
        print_->printLine(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WindowProgram::captureText(std::span<const std::uint8_t> bytes) {
    if (auto* capture = terminal_.receivePath().capture()) capture->observe(bytes);
}

void WindowProgram::holdReceived(bool on) {
    if (on == holding_) return;
    if (on) {
        holding_ = program().claimLine(&held_);
        return;
    }
    holding_ = false;
    std::vector<std::uint8_t> rest(held_.bytes_.begin(), held_.bytes_.end());
    held_.bytes_.clear();
    program().releaseLine(&held_, rest);
}

std::string WindowProgram::readHeld(std::size_t max) {
    if (!holding_ && held_.bytes_.empty()) return {};
    if (held_.bytes_.empty()) program().serviceLine(); // what the line has now
    const bool wasFull = !held_.acceptsBytes();
    const std::size_t n = std::min(max, held_.bytes_.size());
    std::string out(held_.bytes_.begin(), held_.bytes_.begin() + std::ptrdiff_t(n));
    held_.bytes_.erase(held_.bytes_.begin(), held_.bytes_.begin() + std::ptrdiff_t(n));
    if (wasFull && n) program().lineWantsChanged();
    return out;
}

bool WindowProgram::lineOpen() const {
    return program().line() != nullptr;
}

void WindowProgram::flushLine() {
    if (auto* line = program().line()) {
        line->flushIn();
        line->flushOut();
    }
    held_.bytes_.clear();
}

// --- transfers ---

bool WindowProgram::startTransfer(const macro::MacroTransfer& t) {
    const auto& s = program().settings();
    if (t.ascii) {
        if (!ascii_ || t.names.empty()) return false;
        const std::string dir = !t.directory.empty()     ? t.directory
                                : !s.downloadDir.empty() ? s.downloadDir
                                                         : std::string(".");
        return t.send ? ascii_->sendAscii(dir, t.names.front(), t.showProgress)
                      : ascii_->receiveAscii(dir, t.names.front(), t.showProgress);
    }
    if (!transfers_) return false;
    transfer::TransferRequest req;
    req.protocol = transfer::protocolFromIndex(session::Protocol(sessionRecord()))
                       .value_or(transfer::Protocol::ZModem);
    req.direction = t.send ? transfer::Direction::Send : transfer::Direction::Receive;
    const std::string download = s.downloadDir.empty() ? "." : s.downloadDir;
    req.transferDir = t.directory.empty() ? download : t.directory;
    req.downloadDir = download;
    req.names = t.names;
    req.backup = s.backup;
    req.showProgress = t.showProgress;
    return transfers_->start(req);
}

int WindowProgram::transferResult() const {
    return transfers_ ? transfers_->controller().resultCode() : 0;
}

int WindowProgram::sessionProtocol() const {
    return program().session().record.protocol;
}

// --- windows ---

std::vector<QWidget*> WindowProgram::windows() const {
    std::vector<QWidget*> out{&window_};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window_ && w->isVisible()) out.push_back(w);
    return out;
}

QWidget* WindowProgram::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return &window_;
}

void WindowProgram::activateMainWindow() {
    if (window_.isMinimized()) window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

bool WindowProgram::activateWindow(std::string_view title) {
    for (QWidget* w : windows())
        if (w->windowTitle() == qs(title)) {
            w->raise();
            w->activateWindow();
            return true;
        }
    return false;
}

bool WindowProgram::mainWindowActive() const {
    return window_.isActiveWindow();
}

void WindowProgram::moveMainWindow(int x, int y, int width, int height) {
    window_.setGeometry(x, y, std::max(width, 1), std::max(height, 1));
}

void WindowProgram::setFocusWindow(int handle) {
    const auto all = windows();
    if (handle < 1 || std::size_t(handle) > all.size()) return;
    QWidget* w = all[std::size_t(handle - 1)];
    w->activateWindow();
    if (w == &window_ && window_.terminalWidget())
        window_.terminalWidget()->setFocus();
    else
        w->setFocus();
}

int WindowProgram::focusWindow() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return 0;
    const auto all = windows();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == focus->window()) return int(i + 1);
    return 0;
}

macro::ScreenFacts WindowProgram::screen() const {
    macro::ScreenFacts f;
    QScreen* s = window_.screen();
    if (!s) return f;
    f.width = s->geometry().width();
    f.height = s->geometry().height();
    f.depth = s->depth();
    f.dpiX = int(s->logicalDotsPerInchX());
    f.dpiY = int(s->logicalDotsPerInchY());
    f.widthMm = int(s->physicalSize().width());
    f.heightMm = int(s->physicalSize().height());
    return f;
}

// To the focus widget, as the keyboard would type them.
void WindowProgram::typeText(std::string_view text) {
    QWidget* to = QApplication::focusWidget();
    if (!to) return;
    for (char ch : text) {
        const auto [key, shift] = keyOfChar(ch);
        pressKey(to, key, shift ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(uchar(ch))));
    }
}

void WindowProgram::typeKey(int shift, int key1, int key2) {
    QWidget* to = QApplication::focusWidget();
    if (!to) return;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    switch (shift) {
    case 1: mods = Qt::AltModifier; break;
    case 2: mods = Qt::ControlModifier; break;
    case 3: mods = Qt::ShiftModifier; break;
    case 4: mods = Qt::ControlModifier | Qt::ShiftModifier; break;
    default: break;
    }
    const int k1 = qtKeyOf(key1), k2 = qtKeyOf(key2);
    if (shift == 1) {
        if (int k = k1 ? k1 : k2) pressKey(to, k, mods);
        return;
    }
    if (k1) keyEvent(to, QEvent::KeyPress, k1, mods);
    if (k2) pressKey(to, k2, mods);
    if (k1) keyEvent(to, QEvent::KeyRelease, k1, mods);
}

void WindowProgram::beep() {
    window_.beep();
}

void WindowProgram::setHelpFile(std::string_view name) {
    helpFile_ = name.empty() ? std::string("telvora.hlp") : std::string(name);
}

// --- boxes and dialogs: opened window-modal, answered through their finished signal ---

void WindowProgram::closeDialogs() {
    for (auto& d : dialogs_)
        if (d) {
            d->disconnect();
            delete d.data();
        }
    dialogs_.clear();
}

void WindowProgram::keep(QDialog* d) {
    std::erase_if(dialogs_, [](const QPointer<QDialog>& p) { return p.isNull(); });
    d->setAttribute(Qt::WA_DeleteOnClose);
    dialogs_.emplace_back(d);
    d->open();
}

void WindowProgram::askBox(std::string_view text, bool withCancel, std::function<void(int)> done) {
    if (unattended_) {
        std::fprintf(stderr, "telvora: %.*s\n", int(text.size()), text.data());
        done(1);
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Telvora Macro Alert"), qs(text),
                        withCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                   : QMessageBox::StandardButtons(QMessageBox::Ok),
                        owner());
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        done(box->clickedButton() == box->button(QMessageBox::Cancel) ? 2 : 1);
    });
    keep(box);
}

void WindowProgram::askInput(std::string_view prompt, std::string_view value, TextAnswer done) {
    if (unattended_) return done(std::nullopt);
    auto* d = new QInputDialog(owner());
    d->setWindowTitle(QStringLiteral("Telvora Macro Input"));
    d->setLabelText(qs(prompt));
    d->setTextValue(qs(value));
    QObject::connect(d, &QDialog::finished, d, [d, done = std::move(done)](int r) {
        if (r == QDialog::Accepted)
            done(d->textValue().toStdString());
        else
            done(std::nullopt);
    });
    keep(d);
}

namespace {
QFileDialog* fileDialog(QWidget* owner, std::string_view title, bool save) {
    auto* d = new QFileDialog(owner, qs(title), QDir::currentPath());
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return d;
}

void answerWithFile(QFileDialog* d, macro::MacroProgram::TextAnswer done) {
    QObject::connect(d, &QDialog::finished, d, [d, done = std::move(done)](int r) {
        const QStringList files = d->selectedFiles();
        if (r == QDialog::Accepted && !files.isEmpty())
            done(files.front().toStdString());
        else
            done(std::nullopt);
    });
}
} // namespace

void WindowProgram::askSaveAs(std::string_view title, std::string_view name, TextAnswer done) {
    if (unattended_) return done(std::nullopt);
    QFileDialog* d = fileDialog(owner(), title.empty() ? "Save File" : title, true);
    if (!name.empty()) d->selectFile(qs(name));
    answerWithFile(d, std::move(done));
    keep(d);
}

void WindowProgram::askOpenFile(std::string_view title, std::string_view pattern, TextAnswer done) {
    if (unattended_) return done(std::nullopt);
    QFileDialog* d = fileDialog(owner(), title.empty() ? "Open File" : title, false);
    if (!pattern.empty()) d->setNameFilter(qs(pattern));
    answerWithFile(d, std::move(done));
    keep(d);
}

} // namespace telvora::app
