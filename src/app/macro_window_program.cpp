/*
 * Implements the macro program interface for the main window. Most calls forward to the program
 * façade or the shell program; the window-specific parts are handled here. Those parts are the
 * terminal widget, a list of visible top-level windows addressed by 1-based handles, and key
 * events sent synchronously to the focus widget. Boxes and file dialogs are opened window-modal
 * with open() and answered through their finished signal. They are kept in dialogs_ until
 * answered, or deleted unanswered by closeDialogs or the destructor. In unattended mode every ask
 * is answered at once without a window.
 */
#include "app/macro_window_program.h"

#include "app/ascii_wiring.h"
#include "app/print_wiring.h"
#include "app/terminal_wiring.h"
#include "session/session_limits.h"
#include "shell/program_facade.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"
#include "terminal/receive_path.h"
#include "terminal/ui/terminal_widget.h"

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

// Builds the string from the explicit size, so a view that is not NUL-terminated converts
// correctly.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The key a virtual-key code of the old keyboard layer names (SENDSPECKEY().
int qtKeyOf(int vk) {
    // Digits and capitals pass through because their Qt key codes equal their character codes. The
    // 24 codes from 0x70 up map in order onto F1..F24, so 0x72 gives Key_F3. The default 0 means
    // no key, and typeKey skips it.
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
    // sendEvent delivers synchronously, so the event may live on the stack and is handled before
    // this returns.
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(to, &e);
}

void pressKey(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    // A full keystroke is a press followed by its release, both carrying the same text.
    keyEvent(to, QEvent::KeyPress, key, mods, text);
    keyEvent(to, QEvent::KeyRelease, key, mods, text);
}

// A character typed on a US layout: its key, and whether Shift is held for it.
std::pair<int, bool> keyOfChar(char ch) {
    // The two strings align by position: the character at index i of shifted is typed with Shift
    // on the key at plain[i]. For example, '!' sits at index 1, so it becomes the key '1' with
    // Shift.
    static const char* shifted = "~!@#$%^&*()_+{}|:\"<>?";
    static const char* plain = "`1234567890-=[]\\;',./";
    // Letters use the capital's key code; only capitals are reported with Shift held.
    if (ch >= 'a' && ch <= 'z') return {ch - 'a' + 'A', false};
    if (ch >= 'A' && ch <= 'Z') return {ch, true};
    if (ch == '\r' || ch == '\n') return {Qt::Key_Return, false};
    if (ch == '\t') return {Qt::Key_Tab, false};
    if (ch == 27) return {Qt::Key_Escape, false};
    if (ch == 8) return {Qt::Key_Backspace, false};
    // ch is tested as well because strchr also matches the terminating NUL, and ch 0 must not
    // index into plain.
    if (const char* p = std::strchr(shifted, ch); ch && p) return {plain[p - shifted], true};
    // Everything else, including unshifted punctuation such as '-', uses its own byte value as the
    // key code without Shift.
    return {static_cast<unsigned char>(ch), false};
}

} // namespace

WindowProgram::WindowProgram(shell::MainWindow& window, TerminalWiring& terminal,
                             shell::ProgramFacade& facade)
    : window_(window), terminal_(terminal), facade_(facade) {}

WindowProgram::~WindowProgram() {
    // Closing here disconnects and deletes any open dialogs, so no answer callback runs after this
    // object is gone.
    closeDialogs();
}

shell::Program& WindowProgram::program() const {
    return window_.program();
}

session::SessionRecord& WindowProgram::sessionRecord() {
    return program().session().record;
}

macro::ProgramWideSettings& WindowProgram::programSettings() {
    return facade_.wideSettings();
}

void WindowProgram::programSettingsChanged() {
    facade_.wideSettingsChanged();
}

bool WindowProgram::sessionStarted() const {
    // A session counts as started exactly when the Start toggle is on.
    return program().toggles()[base::Toggle::Start].on;
}

bool WindowProgram::terminalIdle() const {
    return program().activity().state == shell::state::Terminal;
}

void WindowProgram::send(std::span<const std::uint8_t> bytes) {
    program().send(bytes);
}

void WindowProgram::sendControlText(std::string_view text) {
    facade_.sendControlText(text);
}

std::size_t WindowProgram::outputWaiting() const {
    return program().unsent();
}

int WindowProgram::connectionStatus() const {
    return int(program().activity().status);
}

bool WindowProgram::transferRunning() const {
    return facade_.transferRunning();
}

void WindowProgram::setStatusLine(std::string_view text) {
    window_.statusMessage(std::string(text));
}

std::string WindowProgram::statusLine() const {
    return window_.statusBarWidget()->message().toStdString();
}

// --- sessions and toggles ---

bool WindowProgram::toggleOn(base::Toggle t) const {
    return facade_.toggleOn(t);
}

bool WindowProgram::toggleEnabled(base::Toggle t) const {
    return facade_.toggleEnabled(t);
}

void WindowProgram::pressToggle(base::Toggle t) {
    facade_.pressToggle(t);
}

void WindowProgram::enableToggle(base::Toggle t, bool on) {
    facade_.enableToggle(t, on);
}

void WindowProgram::startSession() {
    facade_.pressToggle(base::Toggle::Start);
}

void WindowProgram::newSession() {
    facade_.newSession();
}

int WindowProgram::openSession(std::string_view name, std::string_view password, int mode) {
    return facade_.openSessionByName(name, password, mode, &window_);
}

bool WindowProgram::saveSessionAs(std::string_view name) {
    return facade_.saveSessionAs(name, &window_);
}

// Posted: the macro's instruction returns first, and the window closes as the user's
// close does (the close sequence may still refuse while a transfer runs).
void WindowProgram::closeProgram() {
    // The window is the timer's context object, so the posted close is dropped if the window is
    // destroyed before the event loop runs it.
    QTimer::singleShot(0, &window_, [w = &window_] { w->close(); });
}

void WindowProgram::writeProgramSettings() {
    window_.saveSettings(program().settings());
}

void WindowProgram::activateSession() {
    facade_.reapplySession();
}

void WindowProgram::dial(std::string_view number) {
    // A non-empty number replaces the stored dial number; an empty one redials the stored number.
    // If the session is not started, this only starts it and sends no dial text. Otherwise it
    // sends the prefix, number and suffix as three control texts, in that order.
    auto& r = sessionRecord();
    if (!number.empty()) session::SetText(r.dialNumber, number);
    if (!sessionStarted()) {
        startSession();
        return;
    }
    for (const std::string& field :
         {session::TextOf(r.modemDialPrefix), session::TextOf(r.dialNumber),
          session::TextOf(r.modemDialSuffix)})
        facade_.sendControlText(field);
}

// --- the terminal and the received stream ---

void WindowProgram::clearScreen() {
    terminal_.widget()->clearScreen();
}

void WindowProgram::pasteClipboard() {
    // Pasting is ignored until the session is started.
    if (sessionStarted()) terminal_.widget()->paste();
}

void WindowProgram::display(std::span<const std::uint8_t> bytes) {
    program().showLocal(bytes);
}

void WindowProgram::printText(std::span<const std::uint8_t> bytes) {
    // Until setPrint is called, print_ is null and LPRINT text is dropped.
    if (print_)
        print_->printLine(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WindowProgram::captureText(std::span<const std::uint8_t> bytes) {
    // When the receive path has no capture, the text is dropped.
    if (auto* capture = terminal_.receivePath().capture()) capture->observe(bytes);
}

void WindowProgram::holdReceived(bool on) {
    facade_.holdReceived(on);
}

std::string WindowProgram::readHeld(std::size_t max) {
    return facade_.readHeld(max);
}

bool WindowProgram::lineOpen() const {
    return program().line() != nullptr;
}

void WindowProgram::flushLine() {
    facade_.flushLine();
}

// --- transfers ---

bool WindowProgram::startTransfer(const macro::MacroTransfer& t) {
    // Non-ASCII transfers pass every name to the façade.
    if (!t.ascii)
        return t.send ? facade_.sendFiles(t.directory, t.names, t.showProgress)
                      : facade_.receiveFiles(t.directory, t.names, t.showProgress);
    // ASCII transfers need the ASCII wiring and at least one name, and they use only the first
    // name. An empty directory falls back to the download directory.
    if (!ascii_ || t.names.empty()) return false;
    const std::string dir = t.directory.empty() ? facade_.downloadDirectory() : t.directory;
    return t.send ? ascii_->sendAscii(dir, t.names.front(), t.showProgress)
                  : ascii_->receiveAscii(dir, t.names.front(), t.showProgress);
}

int WindowProgram::transferResult() const {
    return facade_.transferResult();
}

int WindowProgram::sessionProtocol() const {
    return program().session().record.protocol;
}

// --- windows ---

std::vector<QWidget*> WindowProgram::windows() const {
    // The main window is always first, so it gets handle 1. The other visible windows follow in
    // topLevelWidgets order, so their handles can shift as windows open and close.
    std::vector<QWidget*> out{&window_};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window_ && w->isVisible()) out.push_back(w);
    return out;
}

QWidget* WindowProgram::owner() const {
    // New dialogs are parented to the active modal widget when there is one, so they stack above
    // it.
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
    // Width and height are clamped to at least 1, so 0 or a negative value gives a 1-pixel side.
    window_.setGeometry(x, y, std::max(width, 1), std::max(height, 1));
}

void WindowProgram::setFocusWindow(int handle) {
    const auto all = windows();
    // Handles are 1-based; 0, negative or too-large handles are ignored. With 3 windows, handle 3
    // selects all[2].
    if (handle < 1 || std::size_t(handle) > all.size()) return;
    QWidget* w = all[std::size_t(handle - 1)];
    w->activateWindow();
    // For the main window, focus goes to the terminal widget when there is one, so typed keys
    // reach the terminal.
    if (w == &window_ && window_.terminalWidget())
        window_.terminalWidget()->setFocus();
    else
        w->setFocus();
}

int WindowProgram::focusWindow() const {
    // Returns the 1-based handle of the window holding the focus widget. It returns 0 when nothing
    // has focus or that window is not in the list, for example a hidden one.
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
    // With no screen, the default-constructed facts are returned.
    if (!s) return f;
    f.width = s->geometry().width();
    f.height = s->geometry().height();
    f.depth = s->depth();
    f.dpiX = int(s->logicalDotsPerInchX());
    f.dpiY = int(s->logicalDotsPerInchY());
    // physicalSize is in millimetres and is truncated to whole millimetres.
    f.widthMm = int(s->physicalSize().width());
    f.heightMm = int(s->physicalSize().height());
    return f;
}

// To the focus widget, as the keyboard would type them.
void WindowProgram::typeText(std::string_view text) {
    // With no focus widget the text is dropped. The uchar cast makes bytes 128 and above become
    // Latin-1 characters rather than negative values.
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
    // Shift codes: 1 Alt, 2 Control, 3 Shift, 4 Control+Shift; any other value sends no modifier.
    switch (shift) {
    case 1: mods = Qt::AltModifier; break;
    case 2: mods = Qt::ControlModifier; break;
    case 3: mods = Qt::ShiftModifier; break;
    case 4: mods = Qt::ControlModifier | Qt::ShiftModifier; break;
    default: break;
    }
    const int k1 = qtKeyOf(key1), k2 = qtKeyOf(key2);
    // With Alt, only one key is pressed: key1 if it maps, else key2.
    if (shift == 1) {
        if (int k = k1 ? k1 : k2) pressKey(to, k, mods);
        return;
    }
    // Otherwise key1 is held around key2 as a chord. For shift 2, key1 17 and key2 'C', this sends
    // Control down, C press and release, then Control up, all with ControlModifier.
    if (k1) keyEvent(to, QEvent::KeyPress, k1, mods);
    if (k2) pressKey(to, k2, mods);
    if (k1) keyEvent(to, QEvent::KeyRelease, k1, mods);
}

void WindowProgram::beep() {
    window_.beep();
}

void WindowProgram::setHelpFile(std::string_view name) {
    // An empty name restores the default help file.
    helpFile_ = name.empty() ? std::string("telvora.hlp") : std::string(name);
}

// --- boxes and dialogs: opened window-modal, answered through their finished signal ---

void WindowProgram::closeDialogs() {
    for (auto& d : dialogs_)
        if (d) {
            // Disconnecting before the delete keeps finished from firing the answer callback for a
            // dialog closed unanswered.
            d->disconnect();
            delete d.data();
        }
    dialogs_.clear();
}

void WindowProgram::keep(QDialog* d) {
    // Entries already deleted through WA_DeleteOnClose have null pointers and are pruned first.
    // open() shows the dialog window-modal and returns at once, without a nested event loop.
    std::erase_if(dialogs_, [](const QPointer<QDialog>& p) { return p.isNull(); });
    d->setAttribute(Qt::WA_DeleteOnClose);
    dialogs_.emplace_back(d);
    d->open();
}

void WindowProgram::askBox(std::string_view text, bool withCancel, std::function<void(int)> done) {
    if (unattended_) {
        // When unattended, the text goes to standard error and the box is answered 1 (OK) before
        // this returns.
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
        // Returns 2 only when the Cancel button was clicked; any other way the box ends gives 1.
        done(box->clickedButton() == box->button(QMessageBox::Cancel) ? 2 : 1);
    });
    keep(box);
}

void WindowProgram::askInput(std::string_view prompt, std::string_view value, TextAnswer done) {
    // When unattended, the answer is nullopt, the same as Cancel.
    if (unattended_) return done(std::nullopt);
    auto* d = new QInputDialog(owner());
    d->setWindowTitle(QStringLiteral("Telvora Macro Input"));
    d->setLabelText(qs(prompt));
    d->setTextValue(qs(value));
    QObject::connect(d, &QDialog::finished, d, [d, done = std::move(done)](int r) {
        // Only an accepted dialog yields text; rejecting it yields nullopt, even if text was
        // typed.
        if (r == QDialog::Accepted)
            done(d->textValue().toStdString());
        else
            done(std::nullopt);
    });
    keep(d);
}

namespace {
QFileDialog* fileDialog(QWidget* owner, std::string_view title, bool save) {
    // The dialog starts in the current directory. Saving allows new file names, while opening
    // requires an existing file.
    auto* d = new QFileDialog(owner, qs(title), QDir::currentPath());
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return d;
}

void answerWithFile(QFileDialog* d, macro::MacroProgram::TextAnswer done) {
    QObject::connect(d, &QDialog::finished, d, [d, done = std::move(done)](int r) {
        const QStringList files = d->selectedFiles();
        // An accepted dialog with no selected file also answers nullopt.
        if (r == QDialog::Accepted && !files.isEmpty())
            done(files.front().toStdString());
        else
            done(std::nullopt);
    });
}
} // namespace

void WindowProgram::askSaveAs(std::string_view title, std::string_view name, TextAnswer done) {
    if (unattended_) return done(std::nullopt);
    // An empty title falls back to "Save File"; a given name is preselected.
    QFileDialog* d = fileDialog(owner(), title.empty() ? "Save File" : title, true);
    if (!name.empty()) d->selectFile(qs(name));
    answerWithFile(d, std::move(done));
    keep(d);
}

void WindowProgram::askOpenFile(std::string_view title, std::string_view pattern, TextAnswer done) {
    if (unattended_) return done(std::nullopt);
    QFileDialog* d = fileDialog(owner(), title.empty() ? "Open File" : title, false);
    // The pattern is used as a Qt name filter, for example "Text (*.txt)".
    if (!pattern.empty()) d->setNameFilter(qs(pattern));
    answerWithFile(d, std::move(done));
    keep(d);
}

} // namespace telvora::app
