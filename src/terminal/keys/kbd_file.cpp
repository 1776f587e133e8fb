// Reading and writing .kbd files.
#include "terminal/keys/kbd_file.h"

#include <algorithm>
#include <fstream>

namespace telvora::terminal::keys {

std::optional<KeyMap> decodeKbd(std::span<const std::uint8_t> data) {
    if (data.size() != kMapSize) return std::nullopt;
    KeyMap::Bytes bytes;
    std::copy(data.begin(), data.end(), bytes.begin());
    return KeyMap(bytes);
}

std::vector<std::uint8_t> encodeKbd(const KeyMap& map) {
    return {map.bytes().begin(), map.bytes().end()};
}

KbdRead readKbdFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // One byte more than a map, so a longer file is seen as one.
    std::vector<std::uint8_t> data(kMapSize + 1);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (in.bad()) return {KbdStatus::BadSize, {}};
    data.resize(static_cast<std::size_t>(in.gcount()));
    auto map = decodeKbd(data);
    if (!map) return {KbdStatus::BadSize, {}};
    return {KbdStatus::Ok, *map};
}

KbdStatus writeKbdFile(const std::filesystem::path& path, const KeyMap& map) {
    auto temporary = path;
    temporary += ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return KbdStatus::CannotCreate;
    const auto bytes = encodeKbd(map);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::error_code ec;
    if (!out) {
        std::filesystem::remove(temporary, ec);
        return KbdStatus::WriteError;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return KbdStatus::WriteError;
    }
    return KbdStatus::Ok;
}

} // namespace telvora::terminal::keys
