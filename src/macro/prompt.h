// A macro's prompt: up to 16 waits armed together by PEND (a typed key, a count of
// received characters, a quiet line, a time, a received string, carrier loss). The first
// wait to fire sets the prompt result and disarms the rest. Times are counted in 55 ms
// ticks of the prompt's own clock, which PEND resets.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::macro {

enum class PromptKind : std::uint8_t {
    Key = 1,
    Count = 2,
    Quiet = 3,
    Wait = 4,
    String = 5, // 5..8: PSTR modes 0..3
    Carrier = 10,
};

inline constexpr std::size_t kMaxPromptEntries = 16;
inline constexpr std::size_t kPromptTextSize = 254; // received characters kept for PSTR

// Expands control notation: "^^" is a caret, "^c" the control byte (upper-case c) - 64,
// "^@" a zero byte that ends the text, "^$" anywhere makes the whole result empty.
std::string expandControlNotation(std::string_view text);

// PSTR matching: the pattern, backwards from its last character, against the received
// text backwards from its newest character. Modes 0 and 1 skip blanks in the text, modes
// 0 and 2 ignore the case of letters. "~#" digit, "~?" letter, "~A" upper, "~a" lower,
// "~X" letter or digit, "~_" blank, "~~" a tilde; any other "~" pair never matches.
bool matchPromptString(std::string_view pattern, std::string_view text, int mode);

// Tenths of a second as ticks (18 ticks a second), rounded; 0 for t <= 0.
std::uint32_t tenthsToTicks(std::int32_t tenths);

class Prompt {
public:
    struct Entry {
        int kind;
        std::uint16_t id;
        std::int32_t value;
        std::string pattern; // PSTR: the expanded pattern, copied when the entry is made
    };

    void begin(); // PROMPT
    // PKEY PCOUNT PQUIET PWAIT PSTR PDCD; false when the table is full.
    bool add(Entry e);
    void arm(); // PEND

    // Events; each returns true when an entry fired.
    bool tick();
    bool received(std::uint8_t c, bool matchable);
    bool keyTyped(std::uint8_t c);
    bool carrierLost();

    bool active() const { return active_; }
    bool waitsForCarrier() const { return active_ && carrier_; }
    int takeResult(); // PROMPT?: the result, then 0
    void reset();     // end of the macro

private:
    bool fire(int kind, int keyCode = -1);
    bool settle(const Entry& e);
    std::string_view text() const;

    std::vector<Entry> entries_;
    bool active_ = false;
    int result_ = 0;
    std::uint32_t clock_ = 0;
    std::uint32_t waitDeadline_ = 0;
    std::uint32_t quietDeadline_ = 0;
    std::uint32_t quietPeriod_ = 0;
    std::int32_t countdown_ = 0;
    bool carrier_ = false;
    std::array<char, kPromptTextSize> text_{};
    std::size_t textLength_ = 0;
};

} // namespace telvora::macro
