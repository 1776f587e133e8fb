// The environment a program on a pty starts with: what it is told about the terminal it
// runs on. TERM names the session's emulation; LINES and COLUMNS are left out, so that
// curses asks the pty for its size (set before the program starts) and follows resizes;
// a UTF-8 session gets a UTF-8 character type, any other one that is not UTF-8 (the
// user's language stays in both).
#pragma once
#include "platform/serial_port.h"

#include <string>
#include <vector>

namespace telvora::platform {

// `base` is a null-terminated "NAME=value" array (environ); the result is a new one.
std::vector<std::string> terminalEnvironment(const TerminalIdentity& terminal,
                                             const char* const* base);

} // namespace telvora::platform
