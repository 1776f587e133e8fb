// Data files compiled into the program from resources/ (string tables, dialog templates,
// help pages, key maps). Paths are relative to resources/, with "/" separators.
#pragma once
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace telvora::base {

struct EmbeddedFile {
    std::string_view path;
    std::string_view data;
};

std::span<const EmbeddedFile> embeddedFiles();

// The file's bytes, or nothing when no such resource exists.
std::optional<std::string_view> resource(std::string_view path);

// Every resource whose path starts with prefix (for example "strings/"), in path order.
std::vector<EmbeddedFile> resourcesUnder(std::string_view prefix);

} // namespace telvora::base
