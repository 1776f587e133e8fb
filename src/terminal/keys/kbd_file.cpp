// Reading and writing .kbd files, through the platform's bounded read and atomic replace.
#include "terminal/keys/kbd_file.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>

namespace telvora::terminal::keys {

std::optional<KeyMap> decodeKbd(std::span<const std::uint8_t> data) {
    // Only a file of exactly kMapSize bytes decodes. A shorter one gives nullopt, which
    // readKbdFile reports as BadSize.
    if (data.size() != kMapSize) return std::nullopt;
    KeyMap::Bytes bytes;
    std::copy(data.begin(), data.end(), bytes.begin());
    return KeyMap(bytes);
}

std::vector<std::uint8_t> encodeKbd(const KeyMap& map) {
    return {map.bytes().begin(), map.bytes().end()};
}

KbdRead readKbdFile(const std::filesystem::path& path) {
    // A file longer than a map is refused by the read itself.
    auto read = platform::readFile(path.string(), kMapSize);
    // EFBIG from the bounded read means the file is longer than a map, so it is reported as
    // BadSize. Any other read failure is CannotOpen.
    if (!read.data) return {read.errnum == EFBIG ? KbdStatus::BadSize : KbdStatus::CannotOpen, {}};
    const auto* first = reinterpret_cast<const std::uint8_t*>(read.data->data());
    auto map = decodeKbd(std::span(first, read.data->size()));
    if (!map) return {KbdStatus::BadSize, {}};
    return {KbdStatus::Ok, *map};
}

KbdStatus writeKbdFile(const std::filesystem::path& path, const KeyMap& map) {
    const auto& bytes = map.bytes();
    auto result = platform::replaceFile(
        path.string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (result) return KbdStatus::Ok;
    // Errors about the path or its permissions count as CannotCreate. Every other errno, ENOSPC
    // for one, is a WriteError.
    switch (result.errnum) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return KbdStatus::CannotCreate;
    default: return KbdStatus::WriteError;
    }
}

} // namespace telvora::terminal::keys
