/*
 * Hashes the interpreter's variable state and decides, per question site, whether a polling loop
 * has returned to that question unchanged. Only a repeat visit with equal integer and string
 * fingerprints counts as idle.
 */
#include "macro/poll_watch.h"

namespace telvora::macro {

std::uint64_t fingerprint(const void* data, std::size_t n, std::uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        // FNV-1a order: xor the byte in, then multiply by the FNV prime.
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

bool PollWatch::idleAfterQuestion(const void* site, std::uint64_t intState,
                                  const std::function<std::uint64_t()>& stringState) {
    Seen* e = nullptr;
    for (std::size_t i = 0; i < used_ && !e; ++i)
        if (seen_[i].site == site) e = &seen_[i];
    if (!e) {
        if (used_ < kSites) {
            e = &seen_[used_++];
        } else {
            // Once all eight entries are in use, new sites overwrite them in round-robin order.
            e = &seen_[next_];
            next_ = (next_ + 1) % kSites;
        }
        *e = Seen{site, intState, 0, false};
        // A first visit never counts as idle.
        return false;
    }
    if (intState != e->ints) {
        e->ints = intState;
        // Changed integers make the stored string fingerprint stale, so it is not compared on the
        // next visit.
        e->stringsKnown = false;
        return false;
    }
    const std::uint64_t s = stringState();
    const bool same = e->stringsKnown && s == e->strings;
    e->strings = s;
    e->stringsKnown = true;
    return same;
}

} // namespace telvora::macro
