// Puts the subsystems' commands and windows into the main window: each subsystem's part
// of the menu, the bars and the start-up command.
#pragma once
#include "shell/command_line.h"

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

// File > Open Session (201) and the session named on the command line (923).
void wireSessions(shell::MainWindow& w, const shell::StartupCommand& startup);

} // namespace telvora::app
