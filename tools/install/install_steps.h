// The installer's work after the confirmation: the directory, the two batch files and
// the copy of HOSTARO.COM. Each step prints its own message when it fails.
#pragma once
#include "answers.h"
#include "console.h"
#include "dos_drives.h"

#include <filesystem>
#include <optional>
#include <string>

namespace telvora::install {

// The installation directory on Linux, made when missing.
std::optional<std::filesystem::path> makeInstallDirectory(Console& con, const DriveMap& drives,
                                                          const std::string& dosDir);

// BHOSTARO.BAT then EHOSTARO.BAT, mode 0600 (they hold the passwords).
bool writeBatchFiles(Console& con, const std::filesystem::path& dir, const std::string& dosDir,
                     const Answers& a);

enum class CopyOutcome { Copied, Failed, Cancelled };

// Copies HOSTARO.COM from the source drive into the directory.
CopyOutcome copyHostaro(Console& con, const std::filesystem::path& sourceDir,
                        const std::filesystem::path& dir, const std::string& dosDir);

} // namespace telvora::install
