// The listing text the remote sends for ListDirectory, and the rule for turning a remote
// name into a local one:
//
//   directory "~"  { subdirectory CR } "~"  { drive number } "~"  { file CR } "~"
//
// Everything here is untrusted: names are bounded, and sections the text lacks stay empty.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::pctopc {

inline constexpr std::size_t kListingMax = 10240;
inline constexpr std::size_t kRemoteNameMax = 64; // longer entries are dropped

struct Listing {
    std::string directory;
    std::vector<std::string> subdirs; // as sent ("..", names)
    std::vector<int> drives;          // 0 = A
    std::vector<std::string> files;
};

Listing parseListing(std::span<const std::uint8_t> text);

// The listing text for the parts given (what a host sends; used by tests and tvhost's
// tests to write listings out by hand).
std::string formatListing(const Listing& l);

// A name that may become a local name as it stands: not empty, no path separator, no
// drive, not "." or "..", no control characters.
bool isPlainName(std::string_view name);

} // namespace telvora::pctopc
