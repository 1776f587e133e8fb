// The Macro menu in the main window: "&Run ..." (compiled macro files), "&Files ..."
// (sources: editor, compiler), "&Start Recorder"/"&Stop Recorder ...", and the debugger
// window that STEP opens in a macro compiled with debug words.
#pragma once
#include "dialogs/ui/built_dialog.h"
#include "macro/debugger_source.h"
#include "macro/macro_dialogs.h"
#include "macro/recorder.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class MacroWiring;
class TerminalWiring;

class MacroMenuWiring {
public:
    MacroMenuWiring(shell::MainWindow& window, MacroWiring& macros, TerminalWiring& terminal);
    ~MacroMenuWiring();

    macro::Recorder& recorder() { return recorder_; }
    macro::MacroActions& actions() { return actions_; }
    macro::MacroSourceChoices& sourceChoices() { return choices_; }
    // The debugger window while it is open.
    dialogs::BuiltDialog* debugger() const { return debugger_; }
    // How the modal dialogs are run (NAME of resources/dialogs, its procedure); tests may
    // answer them without a window.
    std::function<int(const char* name, dialogs::DialogProcedure& procedure)> runDialog;

private:
    class DebugProcedure;
    class TerminalScreen;

    void openDebugger();
    void closeDebugger();
    void showLine(std::uint32_t offset);
    void showVariable(const std::string& text);
    void debuggerCommand(int id);
    void startRecorder();
    void stopRecorder();
    void endRecording(int message);
    void watchConnection();
    void refreshMenus();

    shell::MainWindow& window_;
    MacroWiring& macros_;
    TerminalWiring& terminal_;
    macro::MacroActions actions_;
    macro::MacroSourceChoices choices_;
    macro::Recorder recorder_;
    int sentListener_ = 0;
    std::function<void()> macroStarted_, macroEnded_; // the Macro toggle's own hooks
    std::unique_ptr<TerminalScreen> screen_;
    bool online_ = false;
    std::unique_ptr<DebugProcedure> debugProcedure_;
    QPointer<dialogs::BuiltDialog> debugger_;
    macro::DebuggerSource source_;
    macro::DebuggerAssignments assignments_;
};

} // namespace telvora::app
