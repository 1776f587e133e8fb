// DOS drives on Linux: each drive letter the user maps (--drive C=DIR) stands for a
// directory; the drive the installer was started from is the source directory. A DOS
// path "X:\A\B" names DIR(X)/A/B; a path without a drive letter is on the source drive.
// Existing names are found without regard to case; new ones are made as typed.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::install {

struct DriveMap {
    std::array<std::filesystem::path, 26> drives; // empty: not mapped
    std::filesystem::path source;                 // the drive the installer came from

    // Maps a letter (either case); false for anything that is not A-Z.
    bool map(char letter, std::filesystem::path dir);
    // The drive's directory; empty when the letter is not mapped.
    std::filesystem::path dir(char letter) const;
};

// The upper-cased drive letter a DOS path starts with ("C:..."), or 0.
char driveLetter(std::string_view dosPath);

// Makes sure the directory a DOS path names exists: every part but the last must
// already exist; the last is made when missing (as DOS MKDIR does). Returns the Linux
// directory, or nothing when it cannot be reached or made.
std::optional<std::filesystem::path> makeDosDirectory(const DriveMap& drives,
                                                      std::string_view dosPath);

} // namespace telvora::install
