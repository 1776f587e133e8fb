/*
 * Finds embedded files by linear scans over embeddedFiles(). resource returns the first exact path
 * match, and resourcesUnder copies every entry with the prefix, in table order.
 */
#include "base/resources.h"

namespace telvora::base {

std::optional<std::string_view> resource(std::string_view path) {
    for (const auto& f : embeddedFiles())
        if (f.path == path) return f.data;
    return std::nullopt;
}

std::vector<EmbeddedFile> resourcesUnder(std::string_view prefix) {
    std::vector<EmbeddedFile> out;
    for (const auto& f : embeddedFiles())
        if (f.path.starts_with(prefix)) out.push_back(f);
    return out;
}

} // namespace telvora::base
