// Bytes an engine has decided to send but the link has not taken yet. The engine appends
// a whole block or reply; flush hands the link as much as it takes now.
#pragma once
#include "base/link.h"

#include <cstdint>
#include <span>
#include <vector>

namespace telvora::base {

class OutQueue {
public:
    void append(std::span<const std::uint8_t> bytes) {
        buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    }
    void append(std::uint8_t byte) { buf_.push_back(byte); }
    std::size_t size() const { return buf_.size() - pos_; }
    bool empty() const { return size() == 0; }
    void clear() {
        buf_.clear();
        pos_ = 0;
    }
    // Writes what the link takes; true when anything went out.
    bool flush(Link& link) {
        if (empty()) return false;
        const std::size_t n = link.write(std::span<const std::uint8_t>(buf_).subspan(pos_));
        pos_ += n;
        if (pos_ == buf_.size()) clear();
        return n != 0;
    }

private:
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0;
};

} // namespace telvora::base
