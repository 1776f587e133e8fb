// Loading the key map when a session starts: the session's .kbd file from the
// session-file directory, or the built-in map of its emulation.
#pragma once
#include "base/message_ids.h"
#include "terminal/keys/keyboard.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace telvora::terminal::keys {

struct KeyMapLoad {
    int messageId = 0; // 0 = loaded, else the message to show with path
    std::string path;
};

// keyMapFile is the session's `keyMapFile` (a plain file name; empty = built-in map).
// The name is looked up in tfsDir without regard to case. A name that would leave the
// directory is refused like a missing file. On failure the keyboard keeps its map.
KeyMapLoad loadSessionKeyMap(std::string_view keyMapFile, const std::filesystem::path& tfsDir,
                             int emulation, Keyboard& keyboard);

// dir / name, with name replaced by the entry of dir that differs from it only in case
// when there is one (a new file keeps the case it was given).
std::filesystem::path sessionDirectoryFile(const std::filesystem::path& dir, std::string_view name);

} // namespace telvora::terminal::keys
