// The key-map file (.kbd): exactly the 680 bytes of the key map, no header, no checksum.
// The one reader and the one writer of the format, used by telvora and tvkeymap alike.
#pragma once
#include "terminal/keys/key_map.h"

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace telvora::terminal::keys {

// The map held in data, or nothing when data is not exactly 680 bytes long.
std::optional<KeyMap> decodeKbd(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> encodeKbd(const KeyMap& map);

enum class KbdStatus {
    Ok,
    CannotOpen,   // missing, unreadable or not a regular file
    BadSize,      // not exactly 680 bytes
    CannotCreate, // the file (or its temporary) cannot be created
    WriteError,   // writing or replacing failed; the old file, if any, is unchanged
};

struct KbdRead {
    KbdStatus status = KbdStatus::CannotOpen;
    KeyMap map; // empty unless status is Ok
};

KbdRead readKbdFile(const std::filesystem::path& path);

// Replaces path atomically, so a failed write never leaves a half-written key map behind.
KbdStatus writeKbdFile(const std::filesystem::path& path, const KeyMap& map);

} // namespace telvora::terminal::keys
