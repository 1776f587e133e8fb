// telvora --run-macro FILE [--config INI] [SESSION.tsf]: the main program without anyone
// at it. The window is made offscreen, the session (if named) is opened, the macro (a
// compiled .tmc, or a source compiled first) runs, and the program exits when the macro
// ends: 0, or 1 after a compile error, a macro that cannot be loaded or an instruction
// fault (4050), with the message on standard error. Boxes are written to standard error.
#pragma once
#include "shell/command_line.h"
#include "shell/settings.h"

#include <string>
#include <vector>

namespace telvora::app {

// Takes "--run-macro FILE" out of args. 0 when it was there (file set) or absent (file
// empty); 2 on a usage error (printed).
int takeRunMacroOption(std::vector<std::string>& args, std::string& file);

int runMacroUnattended(int argc, char** argv, const std::string& file,
                       const shell::Options& options, shell::ProgramSettings settings,
                       const std::string& settingsPath);

} // namespace telvora::app
