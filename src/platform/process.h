// Starting other programs (the tools, the text editor) from an argument vector with
// posix_spawnp, never through a shell. The program runs detached: the caller does not wait
// for it, and it is reaped in the background when it ends.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace telvora::platform {

struct ProcessResult {
    bool ok = false;
    std::string reason; // e.g. "cannot start \"tvkeymap\": No such file or directory"
    explicit operator bool() const { return ok; }
};

ProcessResult startDetached(const std::vector<std::string>& argv);

// A command given as one line (a setting such as "$VISUAL" = "code --wait"), split into
// words without a shell, followed by extra arguments (the file to edit).
ProcessResult startDetached(std::string_view commandLine, const std::vector<std::string>& extra);

} // namespace telvora::platform
