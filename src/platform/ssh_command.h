// "ssh:[USER@]HOST[:PORT]": a short form for the system's ssh client on a fresh pty, so
// keys, the agent, known_hosts and every prompt stay OpenSSH's own.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::platform {

// The argument vector for `target` (what follows "ssh:"): {"ssh", "-p", PORT,
// "[USER@]HOST"}, without "-p PORT" when no port is named (ssh's own configuration
// decides then). Nothing when the text is not a user and host: a name that could be read
// as an option of ssh ("-o...") or holds blanks or quotes is refused.
std::optional<std::vector<std::string>> SshArguments(std::string_view target);

} // namespace telvora::platform
