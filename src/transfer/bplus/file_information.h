// The T/I packet: what the host tells of a file before sending it. From the fifth body
// byte on come fields of digits, each ended by one other character: the length, a count
// of minutes, the date as YYYYMMDD, and a count of seconds; the minutes times 60 plus the
// seconds give the time of day.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace telvora::transfer::bplus {

struct FileInformation {
    std::optional<std::uint64_t> length;
    std::optional<std::int64_t> mtime; // seconds since 1970, from the local date and time
};

FileInformation parseFileInformation(std::span<const std::uint8_t> body);

} // namespace telvora::transfer::bplus
