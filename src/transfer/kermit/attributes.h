// The attribute packet 'A' (the Kermit protocol book, "File attributes"): a list of
// attributes, each a tag character, tochar(length) and that many characters. This program
// sends and reads '1' (the length in bytes, decimal) and '#' (the creation date,
// "yyyymmdd hh:mm:ss" in local time); other attributes are skipped.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvora::transfer::kermit {

struct Attributes {
    std::optional<std::uint64_t> length;
    std::int64_t mtime = 0; // seconds since 1970 UTC; 0 = unknown
};

std::vector<std::uint8_t> encodeAttributes(const Attributes& a);
// Each value is read within its own length; a list cut short ends the reading.
Attributes parseAttributes(std::span<const std::uint8_t> data);

// "yyyymmdd hh:mm:ss" of a time in local time; empty for 0.
std::string formatDate(std::int64_t mtime);
// Reads "[yy]yymmdd[ hh:mm[:ss]]" (two-digit years are 19xx from 70, else 20xx); 0 when it
// is not a date.
std::int64_t parseDate(std::string_view text);

} // namespace telvora::transfer::kermit
