// Session file names on Linux: typed names keep their case, "\" and "/" both separate
// directories, and an existing file is found whatever the case of its name (through the
// platform's DOS-name helpers).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace telvora::session {

// "\" turned into "/".
std::string SlashSeparated(std::string_view typed);

// The directory and the name part of a path, split at the last "/".
struct PathParts {
    std::string directory; // empty when the path has no directory part
    std::string name;
};
PathParts SplitPath(std::string_view path);

std::string JoinPath(std::string_view directory, std::string_view name);

// A name with no directory part that cannot step out of its directory.
bool IsPlainFileName(std::string_view name);

std::string UpperCased(std::string_view s);
std::string LowerCased(std::string_view s);

// The existing entry of directory that equals name, whatever its case, or name itself.
std::string ExistingName(const std::string& directory, std::string_view name);

bool FileExists(const std::string& path);

} // namespace telvora::session
