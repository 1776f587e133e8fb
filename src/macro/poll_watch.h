// Notices a macro that waits by polling: a loop that asks the program a question
// (PROMPT?, ONLINE?, XFER?, TIME? ...) and comes back to the same question with every
// variable as it was and nothing done in between. Running such a loop on for the rest of
// the slice only burns the processor, since its answer can change only when the program
// runs (a received byte, a tick); the interpreter then ends the slice early. A loop that
// computes (a variable changes) or acts (any other built-in) keeps its full slice.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace telvora::macro {

class PollWatch {
public:
    // A built-in that is not a question ran: the macro made progress.
    void acted() { used_ = 0; }
    // After the question asked at `site`: true when the macro is back at the question it
    // was at last time with the same variables and has done nothing since. `intState`
    // fingerprints the integers; `stringState` the strings, asked only when the integers
    // match (a counting loop never pays for hashing its strings).
    bool idleAfterQuestion(const void* site, std::uint64_t intState,
                           const std::function<std::uint64_t()>& stringState);
    // A new macro, or one loaded by CHAIN(: forget the last question.
    void reset() { used_ = 0; }

private:
    // The state seen after one question since the last progress.
    struct Seen {
        const void* site = nullptr;
        std::uint64_t ints = 0;
        std::uint64_t strings = 0;
        bool stringsKnown = false;
    };
    static constexpr std::size_t kSites = 8; // questions a waiting loop asks, at most

    std::array<Seen, kSites> seen_{};
    std::size_t used_ = 0;
    std::size_t next_ = 0; // the entry a new site replaces once all are used
};

// FNV-1a over a byte range, chained through `h`.
std::uint64_t fingerprint(const void* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ull);

} // namespace telvora::macro
