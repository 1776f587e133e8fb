// The program as the macro built-ins see it in the main window: what the program does is
// asked of the program façade (sessions, toggles, transfers, the send road, the held
// stream); here are only the window's own parts: the terminal widget, this program's
// windows, typed keys, and boxes and dialogs shown without a nested event loop.
#pragma once
#include "app/dialog_input_lock.h"
#include "macro/program_access.h"

#include <QPointer>
#include <vector>

class QDialog;
class QWidget;

namespace telvora::shell {
class MainWindow;
class Program;
class ProgramFacade;
} // namespace telvora::shell

namespace telvora::app {

class AsciiWiring;
class PrintWiring;
class TerminalWiring;

class WindowProgram : public macro::MacroProgram {
public:
    WindowProgram(shell::MainWindow& window, TerminalWiring& terminal,
                  shell::ProgramFacade& facade);
    ~WindowProgram() override;

    // SENDASCII( and RECEIVEASCII( run as File > Send and Receive ASCII do; LPRINT( prints
    // into the Printer toggle's job. Made after the macros, so set once they exist.
    void setAscii(AsciiWiring* a) { ascii_ = a; }
    void setPrint(PrintWiring* p) { print_ = p; }
    // No one to answer (telvora --run-macro): boxes are written to standard error and
    // answered OK at once, input and file dialogs answered Cancel.
    void setUnattended(bool on) { unattended_ = on; }

    session::SessionRecord& sessionRecord() override;
    macro::ProgramWideSettings& programSettings() override;
    void programSettingsChanged() override;
    bool sessionStarted() const override;
    bool terminalIdle() const override;
    void send(std::span<const std::uint8_t> bytes) override;
    void sendControlText(std::string_view text) override;
    std::size_t outputWaiting() const override;
    int connectionStatus() const override;
    bool transferRunning() const override;
    void setStatusLine(std::string_view text) override;
    std::string statusLine() const override;

    bool toggleOn(base::Toggle t) const override;
    bool toggleEnabled(base::Toggle t) const override;
    void pressToggle(base::Toggle t) override;
    void enableToggle(base::Toggle t, bool on) override;
    void startSession() override;
    void newSession() override;
    int openSession(std::string_view name, std::string_view password, int mode) override;
    bool saveSessionAs(std::string_view name) override;
    void closeProgram() override;
    void writeProgramSettings() override;
    void activateSession() override;
    void dial(std::string_view number) override;

    void clearScreen() override;
    void pasteClipboard() override;
    void display(std::span<const std::uint8_t> bytes) override;
    void printText(std::span<const std::uint8_t> bytes) override;
    void captureText(std::span<const std::uint8_t> bytes) override;
    void holdReceived(bool on) override;
    std::string readHeld(std::size_t max) override;
    bool lineOpen() const override;
    void flushLine() override;

    bool startTransfer(const macro::MacroTransfer& t) override;
    int transferResult() const override;
    int sessionProtocol() const override;

    void activateMainWindow() override;
    bool activateWindow(std::string_view title) override;
    bool mainWindowActive() const override;
    void moveMainWindow(int x, int y, int width, int height) override;
    void setFocusWindow(int handle) override;
    int focusWindow() const override;
    macro::ScreenFacts screen() const override;
    void typeText(std::string_view text) override;
    void typeKey(int shift, int key1, int key2) override;
    void beep() override;
    void setHelpFile(std::string_view name) override;
    void setDialogsDisabled(bool on) override { inputLock_.setLocked(on); }

    void askBox(std::string_view text, bool withCancel, std::function<void(int)> done) override;
    void closeDialogs() override;
    void askInput(std::string_view prompt, std::string_view value, TextAnswer done) override;
    void askSaveAs(std::string_view title, std::string_view name, TextAnswer done) override;
    void askOpenFile(std::string_view title, std::string_view pattern, TextAnswer done) override;

    const std::string& helpFile() const { return helpFile_; }
    bool dialogsDisabled() const { return inputLock_.locked(); }

private:
    shell::Program& program() const;
    // Handles: 1 the main window, 2 and on our other visible top-level windows.
    std::vector<QWidget*> windows() const;
    QWidget* owner() const;
    void keep(QDialog* d);

    shell::MainWindow& window_;
    TerminalWiring& terminal_;
    shell::ProgramFacade& facade_;
    AsciiWiring* ascii_ = nullptr;
    PrintWiring* print_ = nullptr;
    std::string helpFile_ = "telvora.hlp";
    DialogInputLock inputLock_;
    bool unattended_ = false;
    std::vector<QPointer<QDialog>> dialogs_; // open boxes, closed unanswered with us
};

} // namespace telvora::app
