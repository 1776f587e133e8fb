/*
 * Buffers bytes read from the line and hands them to whichever LineOwner owner() returns, holding
 * back while that owner refuses bytes. pending_, read from head_, is the undelivered queue, and
 * service reads a new batch only after deliver has emptied it. A claimant that releases the line
 * can put its unconsumed bytes back at the front.
 */
#include "comm/receive_service.h"

#include <array>

namespace telvora::comm {

bool ReceiveService::claim(LineOwner* claimant) {
    // Claiming succeeds when nobody holds the line or when the same claimant asks again.
    if (claimant_ && claimant_ != claimant) return false;
    claimant_ = claimant;
    return true;
}

void ReceiveService::release(LineOwner* claimant, std::span<const std::uint8_t> leftover) {
    if (claimant_ != claimant) return;
    claimant_ = nullptr;
    if (leftover.empty()) return;
    // Inserting at head_ places the leftover before the undelivered bytes, so it comes out first.
    pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(head_), leftover.begin(),
                    leftover.end());
}

bool ReceiveService::wantsRead() const {
    const LineOwner* o = owner();
    return o && o->acceptsBytes() && waiting() == 0;
}

void ReceiveService::clear() {
    pending_.clear();
    head_ = 0;
}

bool ReceiveService::deliver() {
    while (head_ < pending_.size()) {
        LineOwner* o = owner();
        if (!o || !o->acceptsBytes()) return false;
        const std::span<const std::uint8_t> rest(pending_.data() + head_, pending_.size() - head_);
        // The count is capped so that an owner reporting more than it was given cannot move head_
        // past the end.
        const std::size_t n = std::min(o->take(rest), rest.size());
        head_ += n;
        // An owner that took nothing and handed the stream to nobody waits for later.
        if (n == 0 && owner() == o) return false;
    }
    clear();
    return true;
}

ReceiveService::Outcome ReceiveService::service(platform::SerialPort& line, std::size_t budget) {
    Outcome out;
    std::array<std::uint8_t, 4096> buf;
    while (deliver() && out.read < budget) {
        const LineOwner* o = owner();
        if (!o || !o->acceptsBytes()) break;
        const std::size_t n =
            line.read(std::span(buf.data(), std::min(buf.size(), budget - out.read)));
        if (n == 0) return out;
        out.read += n;
        pending_.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
        head_ = 0;
    }
    // more is set only when the budget ran out, which tells the caller there may be more bytes to
    // read.
    out.more = out.read >= budget;
    return out;
}

} // namespace telvora::comm
