// File names as macros type them, on Linux: "\" and "/" both separate, a leading drive
// ("C:") names the one file system, and each part is looked up without regard to case
// (a new file keeps the case it was typed in). The DOS attribute byte of a file, mapped
// from what Linux keeps.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::macro {

// DOS attribute bits.
inline constexpr int kAttrReadOnly = 0x01;
inline constexpr int kAttrHidden = 0x02;
inline constexpr int kAttrSystem = 0x04;
inline constexpr int kAttrVolume = 0x08;
inline constexpr int kAttrDirectory = 0x10;
inline constexpr int kAttrArchive = 0x20;

// A name as it stands, relative to the current directory.
std::string typedPath(std::string_view typed);
// A name without a directory part (no colon, "\" or "/") is taken from macroDir.
std::string macroDirPath(std::string_view typed, const std::string& macroDir);

// Directory, read-only (no write permission for the owner), hidden (a leading dot);
// nothing when the file does not exist.
std::optional<int> dosAttributes(const std::string& path);
int dosAttributesOf(std::string_view name, bool directory, bool writable);
// Sets the read-only bit (the other bits have no Linux counterpart and are kept as they
// are). 0, or the DOS error: 2 file not found, 3 path not found, 5 access denied.
int setDosAttributes(const std::string& path, int attributes);

// A modification time as the DOS directory keeps it (local time, two-second steps).
std::int32_t dosFileTime(std::time_t mtime);

} // namespace telvora::macro
