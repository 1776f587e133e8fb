// ZFILE data: YModem's block 0 format (transfer/xymodem_frame.h), with ZModem's rules.
#include "transfer/zmodem/file_info.h"

#include "transfer/xymodem_frame.h"

#include <algorithm>
#include <cctype>

namespace telvora::transfer::zmodem {

std::vector<std::uint8_t> buildFileInfo(const FileInfo& info) {
    FileInfo lower = info;
    std::transform(lower.name.begin(), lower.name.end(), lower.name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!lower.size) lower.size = 0;
    const auto block = xy::encodeHeader(lower);
    // Up to the end of the last field and its NUL; the block's zero padding stays home.
    auto end = std::find_if(block.rbegin(), block.rend(), [](std::uint8_t b) { return b != 0; });
    const auto used = static_cast<std::size_t>(block.rend() - end);
    return std::vector<std::uint8_t>(
        block.begin(),
        block.begin() + static_cast<std::ptrdiff_t>(std::min(used + 1, block.size())));
}

std::optional<FileInfo> parseFileInfo(std::span<const std::uint8_t> data) {
    FileInfo info = xy::decodeHeader(data);
    if (info.name.empty()) return std::nullopt;
    if (info.name.size() > kMaxNameLength) info.name.resize(kMaxNameLength);
    // A time past 2^40 seconds (the year 36812) is no time.
    if (info.mtime < 0 || info.mtime > (std::int64_t{1} << 40)) info.mtime = 0;
    return info;
}

} // namespace telvora::transfer::zmodem
