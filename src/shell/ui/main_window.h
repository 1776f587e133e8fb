// The main window: menu bar, terminal area and the three bars; the 55 ms timer that drives
// the program's tick; the close sequence; message boxes with the attention wait. It is the
// Host of the program object and stays a thin view over it.
#pragma once
#include "base/host.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/ui/bars.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QVBoxLayout;

namespace telvora::shell {

class MainWindow : public QMainWindow, public base::Host {
    Q_OBJECT
public:
    // Without an opener, the program's own (comm::modem::ProgramPortOpener): every way
    // the program runs opens the same kinds of port.
    MainWindow(ProgramSettings settings, std::string settingsPath,
               platform::PortOpener opener = {});
    ~MainWindow() override;

    Program& program() { return *program_; }
    const std::string& settingsPath() const { return settingsPath_; }

    // Puts the terminal's display window into the terminal area.
    void setTerminalWidget(QWidget* w);
    QWidget* terminalWidget() const { return terminal_; }
    // Commands another part of the program handles itself (dialogs, transfers...).
    void setCommandHandler(int id, std::function<void()> handler);
    // Called on every tick after the program's own tick (repaints, pastes...).
    void addTickListener(std::function<void()> listener) {
        tickListeners_.push_back(std::move(listener));
    }
    // Runs the start-up command at the end of start-up.
    void runStartup(const StartupCommand& c);
    // Menu command by id, as the menu, accelerators and macros send it.
    void command(int id);

    QAction* action(int id) const { return actions_.value(id); }
    CommandBar* commandBar() const { return commandBar_; }
    StatusBar* statusBarWidget() const { return statusBar_; }
    FunctionKeyBar* functionKeyBar() const { return fkeyBar_; }

    // Host
    base::Button messageBox(base::BoxKind kind, int textId, const std::string& text) override;
    void statusMessage(const std::string& text) override;
    void beep() override;
    void flashCaption() override;
    bool isActive() const override;
    void showClock(const std::string& text) override;
    void stateChanged() override;

    // Settings were changed by a dialog: keep them and write the settings file.
    bool saveSettings(const ProgramSettings& s);
    // The help at a context: a Help menu command or a dialog's help id.
    void openHelp(int context);

signals:
    // The window is going and the program with it: objects the window owns (its children)
    // are deleted only after the program, so they let go of the program now.
    void tearingDown();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildToggleShortcuts();
    void refresh();
    void pressToggle(base::Toggle t);
    void waitForAttention();
    void openSystemDefaults();
    void startTool(int id);
    void showAbout();

    std::string settingsPath_;
    std::unique_ptr<Program> program_;
    QHash<int, QAction*> actions_;
    QHash<int, std::function<void()>> handlers_;
    std::vector<std::function<void()>> tickListeners_;
    QPointer<QWidget> terminal_; // the terminal's wiring may delete its widget first
    QVBoxLayout* column_ = nullptr;
    CommandBar* commandBar_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    FunctionKeyBar* fkeyBar_ = nullptr;
    QTimer tickTimer_;
    int helpContext_ = 0;
    bool inMessageBox_ = false;
};

} // namespace telvora::shell
