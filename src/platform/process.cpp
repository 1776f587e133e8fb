// Detached programs.
#include "platform/process.h"

#include "platform/child_process.h"
#include "platform/command_line.h"

namespace telvora::platform {

// Runs the child in a new session with stdin on the null device and detaches it; returns at once,
// carrying startChild's reason on failure.
ProcessResult startDetached(const std::vector<std::string>& argv) {
    ChildOptions opts;
    opts.newSession = true; // out of reach of our terminal's signals
    opts.stdinNull = true;
    StartResult r = startChild(argv, opts);
    if (!r.ok()) return {false, r.reason};
    r.child.detach();
    return {true, {}};
}

ProcessResult startDetached(std::string_view commandLine, const std::vector<std::string>& extra) {
    SplitResult words = splitCommandLine(commandLine);
    if (!words.ok())
        return {false, "cannot start \"" + std::string(commandLine) + "\": " + words.error};
    // Extra arguments are appended as given, not split: "code --wait" plus "a.txt" gives {"code",
    // "--wait", "a.txt"}.
    words.args.insert(words.args.end(), extra.begin(), extra.end());
    return startDetached(words.args);
}

} // namespace telvora::platform
