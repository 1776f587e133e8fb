// The macro commands of the program's command line, which need no window:
//   telvora --compile FILE.tms [--debug]   writes FILE.tmc beside the source
//   telvora --disassemble FILE.tmc         lists its header and instructions
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace telvora::macro {

// True when the arguments (without the program name) are one of these commands.
bool isMacroCliCommand(const std::vector<std::string>& args);

// Runs the command; returns the process exit code (0 success, 1 failure, 2 usage).
int runMacroCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace telvora::macro
