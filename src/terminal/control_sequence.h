// The text of one control sequence after ESC [ (parameters and the final character) and
// the reading of its numeric parameters: 1 to 3 digits each, a following ";" skipped; a
// parameter with no digits or with 4 or more reads as missing (-1). Leading zeros are not
// kept (a DEC terminal reads "00000000004" as 4), so they count neither as digits nor
// towards the length limit.
#pragma once
#include <array>
#include <string_view>

namespace telvora::terminal {

class ControlSequence {
public:
    // Longer sequences are read to their end and ignored. Art sends colour lists of a
    // dozen characters and more ("0;1;5;33;44m").
    static constexpr int kMaxLength = 40;

    void clear() { length_ = pos_ = 0; }
    // Appends a byte; false when the buffer is already full.
    bool append(char c) {
        if (c >= '0' && c <= '9' && leadingZeroAtEnd()) {
            text_[static_cast<std::size_t>(length_ - 1)] = c;
            return true;
        }
        if (length_ >= kMaxLength) return false;
        text_[static_cast<std::size_t>(length_++)] = c;
        return true;
    }
    int length() const { return length_; }
    std::string_view text() const { return {text_.data(), static_cast<std::size_t>(length_)}; }
    // The parameters, without the final character.
    std::string_view params() const { return text().substr(0, length_ > 0 ? length_ - 1 : 0); }
    bool startsWith(std::string_view s) const { return text().starts_with(s); }
    bool atEnd() const { return pos_ >= static_cast<int>(params().size()); }
    void rewind() { pos_ = 0; }
    // Moves past `c` if the next byte is `c` (the "?" of DEC private parameters).
    bool skip(char c) {
        if (atEnd() || text_[static_cast<std::size_t>(pos_)] != c) return false;
        ++pos_;
        return true;
    }

    static constexpr int kMissing = -1;
    // Reads the next parameter and moves past it.
    int next() {
        std::string_view p = params();
        int digits = 0;
        int value = 0;
        auto at = [&](int i) {
            return i < static_cast<int>(p.size()) ? p[static_cast<std::size_t>(i)] : '\0';
        };
        while (at(pos_) >= '0' && at(pos_) <= '9') {
            if (digits < 4) value = value * 10 + (at(pos_) - '0');
            ++digits;
            ++pos_;
        }
        if (digits == 0 && at(pos_) != ';' && !atEnd()) ++pos_; // not a parameter: skip it
        if (at(pos_) == ';') ++pos_;
        return digits >= 1 && digits <= 3 ? value : kMissing;
    }
    // The next parameter, or `fallback` when missing.
    int nextOr(int fallback) {
        int v = next();
        return v == kMissing ? fallback : v;
    }

private:
    // The text ends in a "0" that begins its parameter: the next digit takes its place.
    bool leadingZeroAtEnd() const {
        if (length_ == 0 || text_[static_cast<std::size_t>(length_ - 1)] != '0') return false;
        if (length_ == 1) return true;
        const char before = text_[static_cast<std::size_t>(length_ - 2)];
        return before < '0' || before > '9';
    }

    std::array<char, kMaxLength> text_{};
    int length_ = 0;
    int pos_ = 0;
};

} // namespace telvora::terminal
