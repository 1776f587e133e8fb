// The data subpacket of a ZFILE frame, as YModem's block 0 lays it out: the file name,
// NUL, the length in decimal, a blank, the modification time in octal seconds, NUL.
// The parser bounds every field: a hostile sender gets a truncated name and no length
// rather than an overflow.
#pragma once
#include "transfer/engine_io.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace telvora::transfer::zmodem {

// Longest name taken from the line (the sink still reduces it to a safe base name).
inline constexpr std::size_t kMaxNameLength = 255;

// The name goes in lower case.
std::vector<std::uint8_t> buildFileInfo(const FileInfo& info);
// Nothing when the subpacket has no name at all.
std::optional<FileInfo> parseFileInfo(std::span<const std::uint8_t> data);

} // namespace telvora::transfer::zmodem
