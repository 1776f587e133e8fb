/*
 * Runs a macro's prompt waits: control-notation expansion, backwards PSTR matching,
 * tenths-to-ticks conversion and the Prompt state. begin clears the table, add appends entries,
 * and arm copies the Count, Wait, Quiet and Carrier entries into countdowns and deadlines and
 * resets the clock and received text. tick, received, keyTyped and carrierLost then feed events
 * in; fire finds the first entry of a kind and settle stores its result and disarms every wait,
 * leaving the entries and text in place. takeResult hands the result over once and clears it.
 */
#include "macro/prompt.h"

#include <algorithm>
#include <cstring>

namespace telvora::macro {

namespace {

// Plain ASCII tests on the byte value, so no byte above 127 ever counts as a blank, digit or
// letter.
bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
unsigned char upper(unsigned char c) {
    return isLower(c) ? c - 'a' + 'A' : c;
}

// One pattern element: a literal character or a class escape.
struct Element {
    char cls; // 0 literal, else the class letter after the tilde
    unsigned char c;
};

// Example: "ab~#" gives literal a, literal b, then a digit class. A tilde as the last character
// has nothing after it and stays a literal tilde.
std::vector<Element> parsePattern(std::string_view p) {
    std::vector<Element> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '~' && i + 1 < p.size()) {
            ++i;
            if (p[i] == '~')
                out.push_back({0, '~'});
            else
                out.push_back({p[i], 0});
        } else {
            out.push_back({0, static_cast<unsigned char>(p[i])});
        }
    }
    return out;
}

// Literals compare with both sides upper-cased when case is ignored, so 'k' matches 'K'; only a-z
// are folded.
bool elementMatches(const Element& e, unsigned char t, bool anyCase) {
    switch (e.cls) {
    case 0: return anyCase ? upper(e.c) == upper(t) : e.c == t;
    case '#': return isDigit(t);
    case '?': return isUpper(t) || isLower(t);
    case 'A': return isUpper(t);
    case 'a': return isLower(t);
    case 'X': return isUpper(t) || isLower(t) || isDigit(t);
    case '_': return isBlank(t);
    default: return false;
    }
}

} // namespace

// Stops at an embedded NUL as well. Example: "^M" gives 77 - 64 = 13 (CR), and "^m" gives the same
// because the letter is upper-cased first.
std::string expandControlNotation(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        if (text[i] != '^') {
            out.push_back(text[i]);
            continue;
        }
        // The lone caret is dropped along with anything after it.
        if (++i >= text.size()) break; // a caret at the very end ends the string
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '$') return std::string(); // a timed break sends nothing
        if (c == '^') {
            out.push_back('^');
            continue;
        }
        unsigned char b = static_cast<unsigned char>(upper(c) - 64);
        if (b == 0) break; // "^@" ends the text
        out.push_back(char(b));
    }
    return out;
}

// Only the end of the text is compared, so an empty pattern always matches. Example: pattern "ok",
// mode 0, text "OK \r\n": the CR, LF and space are skipped, then 'K' and 'O' match case-blind, so
// it returns true.
bool matchPromptString(std::string_view pattern, std::string_view text, int mode) {
    const bool skipBlanks = mode == 0 || mode == 1;
    const bool anyCase = mode == 0 || mode == 2;
    const std::vector<Element> elements = parsePattern(pattern);
    std::size_t j = text.size();
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
        if (skipBlanks)
            while (j > 0 && isBlank(static_cast<unsigned char>(text[j - 1])))
                --j;
        // The text ran out before the pattern did.
        if (j == 0) return false;
        if (!elementMatches(*e, static_cast<unsigned char>(text[j - 1]), anyCase)) return false;
        --j;
    }
    return true;
}

// Rounds half up at 18 ticks a second: 10 tenths give (180 + 5) / 10 = 18, 5 give 9, 1 gives 2.
// The 64-bit product cannot overflow, and even INT32_MAX tenths still fits in 32 bits.
std::uint32_t tenthsToTicks(std::int32_t tenths) {
    if (tenths <= 0) return 0;
    return std::uint32_t((std::int64_t(tenths) * 18 + 5) / 10);
}

void Prompt::begin() {
    entries_.clear();
}

bool Prompt::add(Entry e) {
    if (entries_.size() >= kMaxPromptEntries) return false;
    entries_.push_back(std::move(e));
    return true;
}

// Where several entries of one kind exist, the last sets the count or deadline.
void Prompt::arm() {
    // Everything is zeroed first, so a kind with no entry stays disarmed. A zero or negative count
    // or time also leaves its wait off, because the event handlers test for non-zero.
    waitDeadline_ = quietDeadline_ = quietPeriod_ = 0;
    countdown_ = 0;
    carrier_ = false;
    for (const Entry& e : entries_) {
        switch (PromptKind(e.kind)) {
        case PromptKind::Count: countdown_ = std::max(e.value, 0); break;
        case PromptKind::Wait: waitDeadline_ = tenthsToTicks(e.value); break;
        case PromptKind::Quiet: quietDeadline_ = quietPeriod_ = tenthsToTicks(e.value); break;
        case PromptKind::Carrier: carrier_ = true; break;
        default: break;
        }
    }
    // Deadlines count from PEND, and PSTR sees only text received after it.
    clock_ = 0;
    textLength_ = 0;
    active_ = true;
}

// The clock runs even when nothing is armed. When both deadlines fall due on the same tick, Wait
// is checked first and wins.
bool Prompt::tick() {
    ++clock_;
    if (!active_) return false;
    if (waitDeadline_ && clock_ >= waitDeadline_ && fire(int(PromptKind::Wait))) return true;
    if (quietDeadline_ && clock_ >= quietDeadline_ && fire(int(PromptKind::Quiet))) return true;
    return false;
}

// Every byte, matchable or not, restarts the quiet period and counts towards PCOUNT. Example:
// PCOUNT 3 fires on the third byte, before any string matching of that byte.
bool Prompt::received(std::uint8_t c, bool matchable) {
    if (!active_) return false;
    if (quietPeriod_) quietDeadline_ = clock_ + quietPeriod_;
    if (countdown_ > 0 && --countdown_ == 0 && fire(int(PromptKind::Count))) return true;
    if (!matchable) return false;
    // With the window full, the oldest byte is moved out so the newest always sits last; memmove
    // is needed because the ranges overlap.
    if (textLength_ == text_.size()) {
        std::memmove(text_.data(), text_.data() + 1, text_.size() - 1);
        --textLength_;
    }
    text_[textLength_++] = char(c);
    // Entries are tried in the order they were added, and kinds 5..8 become match modes 0..3.
    for (const Entry& e : entries_) {
        if (e.kind < 5 || e.kind > 8) continue;
        if (matchPromptString(e.pattern, text(), e.kind - 5)) return settle(e);
    }
    return false;
}

bool Prompt::keyTyped(std::uint8_t c) {
    return active_ && fire(int(PromptKind::Key), c);
}

bool Prompt::carrierLost() {
    return waitsForCarrier() && fire(int(PromptKind::Carrier));
}

// Fires the first entry of the kind (for keys: with that character code).
bool Prompt::fire(int kind, int keyCode) {
    for (const Entry& e : entries_) {
        if (e.kind != kind) continue;
        if (keyCode >= 0 && e.value != keyCode) continue;
        return settle(e);
    }
    return false;
}

// The entry fired: its id's low byte is the result and every wait is disarmed.
bool Prompt::settle(const Entry& e) {
    // Example: id 0x0102 gives result 2.
    result_ = e.id & 0xFF;
    active_ = false;
    waitDeadline_ = quietDeadline_ = 0;
    countdown_ = 0;
    carrier_ = false;
    return true;
}

int Prompt::takeResult() {
    int r = result_;
    result_ = 0;
    return r;
}

// Unlike begin, this also clears the result, clock, deadlines and received text.
void Prompt::reset() {
    *this = Prompt{};
}

std::string_view Prompt::text() const {
    return std::string_view(text_.data(), textLength_);
}

} // namespace telvora::macro
