// Everything the running program puts into its main window, made in one place so that
// telvora and the tests that drive the main window use the very same objects: the line
// service, the terminal, the macro interpreter, the transfer controller, the sessions.
#pragma once
#include "app/ascii_wiring.h"
#include "app/automation_wiring.h"
#include "app/bplus_wiring.h"
#include "app/capture_wiring.h"
#include "app/editor_wiring.h"
#include "app/line_wiring.h"
#include "app/macro_menu_wiring.h"
#include "app/macro_wiring.h"
#include "app/modem_wiring.h"
#include "app/pctopc_wiring.h"
#include "app/picture_wiring.h"
#include "app/playback_wiring.h"
#include "app/print_wiring.h"
#include "app/terminal_wiring.h"
#include "app/transfer_wiring.h"
#include "macro/ui/window_builtins.h"
#include "pctopc/ui/macro_builtins.h"
#include "shell/command_line.h"
#include "shell/program_facade.h"
#include "transfer/auto_start.h"

namespace telvora::app {

class ProgramWiring {
public:
    explicit ProgramWiring(shell::MainWindow& window,
                           const shell::StartupCommand& startup = shell::StartupCommand{});
    ~ProgramWiring();
    ProgramWiring(const ProgramWiring&) = delete;
    ProgramWiring& operator=(const ProgramWiring&) = delete;

    TerminalWiring& terminal() { return terminal_; }
    TransferWiring& transfers() { return transfers_; }
    MacroWiring& macros() { return macros_; }
    macro::WindowBuiltins& macroWindows() { return macroWindows_; }
    MacroMenuWiring& macroMenu() { return macroMenu_; }
    PcToPcWiring& pcToPc() { return pcToPc_; }
    transfer::AutoStarts& autoStarts() { return autoStarts_; }
    ModemWiring& modem() { return modem_; }
    AsciiWiring& ascii() { return ascii_; }
    PrintWiring& print() { return print_; }
    PlaybackWiring& playback() { return playback_; }
    AutomationWiring& automation() { return automation_; }

    shell::ProgramFacade& facade() { return facade_; }

private:
    shell::ProgramFacade facade_; // what macros, automation and the menus ask of the program
    TerminalWiring terminal_;
    PictureWiring pictures_; // uses the terminal: made after it, destroyed before it
    LineWiring line_;
    MacroWiring macros_;
    macro::WindowBuiltins macroWindows_; // dialogs, menus and the user window of macros
    MacroMenuWiring macroMenu_;          // the Macro menu, debugger and recorder over macros_
    CaptureWiring capture_;              // chains the toggle action the macros set: made after them
    TransferWiring transfers_;
    PcToPcWiring pcToPc_;
    pctopc::ui::MacroBuiltins pcToPcMacro_; // PCTOPC( on the interpreter, over the link above
    int linkSteppedId_ = 0;
    BplusWiring bplus_;               // the question a B+ upload may ask
    transfer::AutoStarts autoStarts_; // ZModem and B+ downloads started by the host
    EditorWiring editor_; // applies edits through the terminal and capture: made after them
    ModemWiring modem_;
    AsciiWiring ascii_;
    PrintWiring print_; // chains the toggle action: made after the capture
    PlaybackWiring playback_;
    AutomationWiring automation_; // ends its conversations first at exit
};

} // namespace telvora::app
