// The interpreter's strings: 256-byte cells (temporaries, variables, accumulators) and
// the constant pool, each string with its length kept beside it so that no operation
// has to search for the NUL. Inline: the dispatch loop runs these on every string step.
#pragma once
#include "macro/interpreter.h"

#include <algorithm>
#include <cstring>

namespace telvora::macro {

inline char* Interpreter::cell(std::uint16_t w) {
    if (w < 3) return scratch_.data() + kStringCell * w;
    return store_.data() + (w - 3);
}

inline std::string_view Interpreter::stringOperand(std::uint16_t w) const {
    const char* p = (w & 0x8000) ? pool_.data() + (w & 0x7FFF)
                    : w < 3      ? scratch_.data() + kStringCell * w
                                 : store_.data() + (w - 3);
    return std::string_view(p, stringLength_[w]);
}

inline void Interpreter::setStringOperand(std::uint16_t w, std::string_view s) {
    stringLength_[w] = std::uint8_t(copyString(cell(w), s));
}

// An assignment in the macro's code: the watch (hot links of the automation server) hears
// of a string variable whose value changed.
inline void Interpreter::assignString(std::uint16_t w, std::string_view s) {
    if (!stringWatch_ || w < 3) {
        setStringOperand(w, s);
        return;
    }
    const bool same = stringOperand(w) == s.substr(0, kStringCell - 1);
    setStringOperand(w, s);
    if (!same) stringWatch_(w, stringOperand(w));
}

// A cell receives at most 255 characters and the NUL; source and cell may overlap.
inline std::size_t Interpreter::copyString(char* cell, std::string_view s) {
    const std::size_t n = std::min(s.size(), kStringCell - 1);
    std::memmove(cell, s.data(), n);
    cell[n] = 0;
    return n;
}

inline void Interpreter::openStringAccumulator(std::string_view s) {
    ++strTop_;
    strLen_[std::size_t(strTop_)] = copyString(accumulatorCell(strTop_), s);
}

// A part that would make the string longer than 255 characters is left out.
inline void Interpreter::appendToStringAccumulator(std::string_view s) {
    std::size_t& len = strLen_[std::size_t(strTop_)];
    if (len + s.size() >= kStringCell) return;
    char* cell = accumulatorCell(strTop_);
    std::memmove(cell + len, s.data(), s.size());
    len += s.size();
    cell[len] = 0;
}

inline std::string_view Interpreter::closeStringAccumulator() {
    const int k = strTop_--;
    return std::string_view(accumulatorCell(k), strLen_[std::size_t(k)]);
}

inline char* Interpreter::accumulatorCell(int k) {
    return scratch_.data() + kStringCell * std::size_t(3 + k);
}

} // namespace telvora::macro
