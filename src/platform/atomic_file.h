// Whole files: read with a size bound, and replace atomically (a temporary file in the same
// directory, written, synced, renamed over the old one, directory synced). A failed
// replace leaves the old file as it was and removes the temporary file.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace telvora::platform {

struct FileResult {
    bool ok = true;
    std::string reason; // "cannot write /x/y: No space left on device"; empty on success
    int errnum = 0;
    explicit operator bool() const { return ok; }
};

// Replaces (or creates) path with data; the file gets exactly `mode` (session files 0600).
// When path is a symbolic link, the file it points to is replaced and the link kept.
FileResult replaceFile(const std::string& path, std::string_view data, mode_t mode = 0644);

struct ReadResult {
    std::optional<std::string> data; // empty optional on failure
    std::string reason;
    int errnum = 0; // ENOENT for a missing file
};

// Reads a whole file of at most maxBytes (larger files are refused with EFBIG).
ReadResult readFile(const std::string& path, std::size_t maxBytes = 16u << 20);

} // namespace telvora::platform
