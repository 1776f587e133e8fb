// Writing a file so that a crash or a full disk never leaves it half-written: the bytes
// go to a temporary file beside it, are synced, and the temporary file is renamed over
// the old one. New files get mode 0600 (session files may hold passwords).
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace telvora::session {

enum class ReplaceStage { Done, Create, Write };

struct ReplaceResult {
    ReplaceStage failedAt = ReplaceStage::Done;
    int sysError = 0; // errno of the failure
    bool ok() const { return failedAt == ReplaceStage::Done; }
};

ReplaceResult ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);

// True when a new file can be created in directory (tried with a temporary file that is
// removed again); sysError receives the reason otherwise.
bool CanCreateIn(const std::string& directory, int& sysError);

} // namespace telvora::session
