// A string result being built on the stack: at most 255 characters, the rest is dropped,
// as every string of the macro language is.
#pragma once
#include <algorithm>
#include <string_view>

namespace telvora::macro {

class TextBuffer {
public:
    static constexpr std::size_t kMax = 255;

    void add(std::string_view s) {
        const std::size_t k = std::min(s.size(), kMax - n_);
        std::copy_n(s.data(), k, b_ + n_);
        n_ += k;
    }
    void add(char c) {
        if (n_ < kMax) b_[n_++] = c;
    }
    bool full() const { return n_ == kMax; }
    std::size_t size() const { return n_; }
    char* data() { return b_; }
    void resize(std::size_t n) { n_ = std::min(n, kMax); }
    std::string_view view() const { return {b_, n_}; }

private:
    char b_[kMax + 1];
    std::size_t n_ = 0;
};

} // namespace telvora::macro
