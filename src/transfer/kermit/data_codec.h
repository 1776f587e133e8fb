// The data field of Kermit packets (the Kermit protocol book, "Control prefixing",
// "Eighth-bit prefixing", "Repeat count prefixing"): control characters go as the
// control prefix and the character xor 40h (all of them; only those a line may act on when
// asked to be cautious); with eighth-bit prefixing a byte with bit 7 goes as the
// eighth-bit prefix and the byte without it; a run of three or more equal bytes goes as the
// repeat prefix, tochar(count) and the byte once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace telvora::transfer::kermit {

struct Prefixes {
    std::uint8_t qctl = '#';
    std::optional<std::uint8_t> qbin; // eighth-bit prefix, when agreed
    std::optional<std::uint8_t> rept; // repeat prefix, when agreed
    // Every control character (below 32 and 127, bit 7 aside) goes prefixed, as receivers
    // that reject a bare control character need. Cautious: only those a line or a receiver
    // may act on are, for peers known to take the rest as they are (a byte each saved).
    bool cautious = false;
};

// Longest run one repeat group carries (tochar(94) is '~').
inline constexpr std::size_t kMaxRepeat = 94;

// Encodes bytes of in from the start, whole groups only, while the result stays within
// capacity bytes; appends to out and returns how many bytes of in were encoded.
std::size_t encodeData(std::span<const std::uint8_t> in, const Prefixes& p, std::size_t capacity,
                       std::vector<std::uint8_t>& out);

// Decodes a data field; false when it ends inside a prefix group or a repeat count is
// out of range (out then holds what came before).
bool decodeData(std::span<const std::uint8_t> in, const Prefixes& p,
                std::vector<std::uint8_t>& out);

} // namespace telvora::transfer::kermit
