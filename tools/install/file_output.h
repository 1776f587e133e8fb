// Checked file output: every file is written to a temporary name in its directory and
// renamed over the target only when all of it was written, so a failure never leaves a
// half-written file and never reports success.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace telvora::install {

// Writes `bytes` to `target` with permissions `mode`. Returns "" or the reason it failed.
std::string writeWholeFile(const std::filesystem::path& target, std::string_view bytes,
                           mode_t mode);

// Copies `from` to `to` (mode 0644). Returns "" or the reason it failed.
std::string copyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace telvora::install
