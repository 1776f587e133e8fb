#include "app/program_wiring.h"

#include "app/macro_window_program.h"
#include "app/wiring.h"
#include "comm/ui/line_monitor_window.h"
#include "comm/ui/ports_window.h"
#include "session/session_limits.h"
#include "shell/ui/main_window.h"

namespace telvora::app {

ProgramWiring::ProgramWiring(shell::MainWindow& window, const shell::StartupCommand& startup)
    : terminal_(window), pictures_(window, terminal_.terminal()), line_(window),
      macros_(window, terminal_), macroWindows_(window, macros_.interpreter()),
      macroMenu_(window, macros_, terminal_), capture_(window, terminal_.receivePath()),
      transfers_(window), pcToPc_(window), pcToPcMacro_(pcToPc_, macros_.interpreter()),
      bplus_(window, terminal_, transfers_), editor_(window, terminal_, capture_), modem_(window),
      ascii_(window, terminal_, transfers_), print_(window, terminal_),
      playback_(window, terminal_), automation_(window, macros_, transfers_) {
    comm::ui::installLineMonitor(window);
    comm::ui::installPortsDialog(window);
    terminal_.onZmodemStart = [this] { transfers_.startZmodemDownload(); };
    macros_.setTransfers(&transfers_);
    modem_.onConnected = [this, &window] {
        if (session::SessionTypeOf(window.program().session().record) == PcToPcWiring::kSessionType)
            pcToPc_.start();
    };
    macros_.program().setAscii(&ascii_);
    macros_.program().setPrint(&print_);
    macros_.wireStartup(startup);
    wireSessions(window, startup);
}

// A running transfer stops first: its engine may use what the wirings below keep (the
// B+ link's host files live in bplus_, destroyed before transfers_). The ASCII and print
// wirings go before the macros: no macro may reach them after.
ProgramWiring::~ProgramWiring() {
    transfers_.controller().stopForExit();
    macros_.program().setAscii(nullptr);
    macros_.program().setPrint(nullptr);
}

} // namespace telvora::app
