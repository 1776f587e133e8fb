// Splitting a command line into an argument vector the way a POSIX shell tokenises words,
// without any expansion and without ever running a shell: blanks separate words, '...'
// keeps everything literally, "..." keeps everything but \" \\ \$ \` (escaped), and a
// backslash outside quotes takes the next character literally.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::platform {

struct SplitResult {
    std::vector<std::string> args; // empty when the line has no words or an error
    std::string error;             // e.g. "unterminated quote"; empty on success
    bool ok() const { return error.empty() && !args.empty(); }
};

SplitResult splitCommandLine(std::string_view line);

} // namespace telvora::platform
