// The session-start key-map load.
#include "terminal/keys/key_map_loader.h"

#include "terminal/keys/default_maps.h"
#include "terminal/keys/kbd_file.h"

#include <algorithm>
#include <cctype>

namespace telvora::terminal::keys {

namespace {

bool isPlainName(std::string_view name) {
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::filesystem::path findIgnoringCase(const std::filesystem::path& dir, std::string_view name) {
    auto exact = dir / std::string(name);
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (sameIgnoringCase(it->path().filename().string(), name)) return it->path();
    return exact;
}

KeyMapLoad loadSessionKeyMap(std::string_view keyMapFile, const std::filesystem::path& tfsDir,
                             int emulation, Keyboard& keyboard) {
    if (keyMapFile.empty()) {
        keyboard.setMap(builtInMap(builtInMapForEmulation(emulation)));
        return {};
    }
    if (!isPlainName(keyMapFile))
        return {kMsgCannotOpenFile, (tfsDir / std::string(keyMapFile)).string()};
    auto path = findIgnoringCase(tfsDir, keyMapFile);
    auto read = readKbdFile(path);
    switch (read.status) {
    case KbdStatus::Ok: keyboard.setMap(read.map); return {};
    case KbdStatus::BadSize: return {kMsgErrorReading, path.string()};
    default: return {kMsgCannotOpenFile, path.string()};
    }
}

} // namespace telvora::terminal::keys
