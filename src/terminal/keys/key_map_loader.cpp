// The session-start key-map load.
#include "terminal/keys/key_map_loader.h"

#include "base/message_ids.h"
#include "terminal/keys/default_maps.h"
#include "terminal/keys/kbd_file.h"

#include "platform/dos_names.h"

namespace telvora::terminal::keys {

namespace {

// Refuses "." and "..", and any name with a slash or backslash, so the joined path can only name
// an entry directly inside the directory.
bool isPlainName(std::string_view name) {
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

} // namespace

std::filesystem::path sessionDirectoryFile(const std::filesystem::path& dir,
                                           std::string_view name) {
    // A case-insensitive match from the directory wins. Otherwise the name is used as given, which
    // is where a new file would be created.
    auto real = platform::findInDirectory(dir.string(), name);
    return dir / (real ? *real : std::string(name));
}

KeyMapLoad loadSessionKeyMap(std::string_view keyMapFile, const std::filesystem::path& tfsDir,
                             int emulation, Keyboard& keyboard) {
    if (keyMapFile.empty()) {
        keyboard.setMap(builtInMap(builtInMapForEmulation(emulation)));
        return {};
    }
    // The refusal reports CannotOpenFile with the joined path, as a missing file would, and the
    // keyboard's map stays as it was.
    if (!isPlainName(keyMapFile))
        return {base::msg::CannotOpenFile, (tfsDir / std::string(keyMapFile)).string()};
    auto path = sessionDirectoryFile(tfsDir, keyMapFile);
    auto read = readKbdFile(path);
    switch (read.status) {
    case KbdStatus::Ok: keyboard.setMap(read.map); return {};
    // Only a file of the wrong size is a ReadError. CannotOpen and every other status fall to
    // CannotOpenFile.
    case KbdStatus::BadSize: return {base::msg::ReadError, path.string()};
    default: return {base::msg::CannotOpenFile, path.string()};
    }
}

} // namespace telvora::terminal::keys
