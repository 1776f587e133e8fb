#include "platform/ssh_command.h"

#include "platform/tcp_port.h"

#include <cctype>

namespace telvora::platform {

namespace {

// Letters, digits and the few marks user and host names use; nothing a shell, ssh's
// option parser or its "user@host" split would read another way.
bool plainName(std::string_view s, std::string_view marks) {
    if (s.empty() || s.front() == '-') return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && marks.find(c) == std::string_view::npos)
            return false;
    return true;
}

} // namespace

std::optional<std::vector<std::string>> SshArguments(std::string_view target) {
    std::string_view user, host = target;
    if (const std::size_t at = target.rfind('@'); at != std::string_view::npos) {
        user = target.substr(0, at);
        host = target.substr(at + 1);
        if (!plainName(user, "._-")) return std::nullopt;
    }
    const auto hp = ParseHostPort(host, 22);
    if (!hp || !plainName(hp->host, ".-_:%")) return std::nullopt;
    std::vector<std::string> args{"ssh"};
    if (ParseHostPort(host)) args.insert(args.end(), {"-p", hp->port});
    args.push_back(user.empty() ? hp->host : std::string(user) + "@" + hp->host);
    return args;
}

} // namespace telvora::platform
