#include "app/program_wiring.h"

#include "app/macro_window_program.h"
#include "app/wiring.h"
#include "comm/ui/line_monitor_window.h"
#include "comm/ui/ports_window.h"
#include "shell/ui/main_window.h"

namespace telvora::app {

ProgramWiring::ProgramWiring(shell::MainWindow& window, const shell::StartupCommand& startup)
    : facade_(window.program()), terminal_(window), pictures_(window, terminal_.terminal()),
      line_(window), macros_(window, terminal_, facade_),
      macroWindows_(
          window, macros_.interpreter(), [&window](int id) { return window.action(id); },
          [&window](int helpId) { window.openHelp(helpId); }),
      macroMenu_(window, macros_, terminal_), capture_(window, terminal_.receivePath()),
      transfers_(window), pcToPc_(window),
      pcToPcMacro_(macros_.interpreter(),
                   {[this] { return pcToPc_.controller().macroLink(); },
                    [this] { return pcToPc_.controller().loggingOn(); }, &window}),
      bplus_(window),
      autoStarts_(window.program(), terminal_.receivePath(), transfers_.controller(),
                  {[this](const std::filesystem::path& p) { return bplus_.confirmUpload(p); },
                   [this] { bplus_.forgetAnswer(); }}),
      editor_(window, facade_), modem_(window), ascii_(window, transfers_),
      print_(window, terminal_), playback_(window, terminal_),
      automation_(window, macros_, facade_) {
    comm::ui::installLineMonitor(window);
    comm::ui::installPortsDialog(window);
    facade_.setTransfers(&transfers_.controller());
    macros_.program().setAscii(&ascii_);
    macros_.program().setPrint(&print_);
    // A session started while a macro runs keeps its link for the macro's PCTOPC(.
    pcToPc_.controller().macroMode = [this] { return macros_.interpreter().running(); };
    linkSteppedId_ = pcToPc_.controller().stepped.add([this] { pcToPcMacro_.linkStepped(); });
    macros_.wireStartup(startup);
    wireSessions(window, startup);
}

// A running transfer stops first: its engine may use what the wirings below keep (the
// B+ link's host files live in autoStarts_, destroyed before transfers_). The ASCII and print
// wirings go before the macros: no macro may reach them after.
ProgramWiring::~ProgramWiring() {
    transfers_.controller().stopForExit();
    pcToPc_.controller().macroMode = nullptr;
    pcToPc_.controller().stepped.remove(linkSteppedId_);
    facade_.setTransfers(nullptr);
    macros_.program().setAscii(nullptr);
    macros_.program().setPrint(nullptr);
}

} // namespace telvora::app
