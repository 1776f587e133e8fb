// The directories tvhost serves, seen as DOS drives: each mapped letter (--drive C=DIR)
// stands for a Linux directory. Every name from the line is resolved here: components
// must be DOS 8.3 names (or "." and ".."), existing ones are found without regard to
// case, ".." never climbs above a drive's root, and a symbolic link that leads out of
// the drive is refused. Nothing outside the mapped directories can be named.
// Names on the line are DOS names in code page 437 (bytes 128..255 are letters such as
// "\x9a" for U-umlaut); on the Linux disk the same names are UTF-8.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::tvhost {

struct DosPath {
    int drive = 2;                  // 0 = A
    std::vector<std::string> parts; // names as they are on the disk
    bool operator==(const DosPath&) const = default;
};

struct Resolved {
    DosPath path;
    std::filesystem::path real;
    bool exists = false;
    int error = 0; // DOS error code when the name cannot be resolved
};

class HostDisk {
public:
    bool map(char letter, const std::filesystem::path& dir);
    bool mapped(int drive) const;
    std::vector<int> drives() const;
    int firstDrive() const;

    // A typed DOS path ("C:\A\B", "\A", "B", "..\B") against the current directory.
    Resolved resolve(const DosPath& cwd, std::string_view typed) const;
    std::filesystem::path real(const DosPath& p) const;
    static std::string text(const DosPath& p); // "C:\A\B", upper case, as on the line
    // A name on the disk as the line gives it: upper case, in code page 437; nothing when
    // it is no DOS name (not 8.3, or a character the code page does not have).
    static std::optional<std::string> dosName(std::string_view onDisk);

private:
    std::array<std::filesystem::path, 26> roots_; // canonical; empty = not mapped
};

} // namespace telvora::tvhost
