// The macro's place on the receive path: every received byte reaches the prompt of a
// running macro (PCOUNT, PQUIET, PSTR) before the emulation sees it.
#pragma once
#include "macro/interpreter.h"
#include "terminal/hooks.h"

#include <functional>

namespace telvora::macro {

class ReceiveWait : public terminal::ByteObserver {
public:
    // matchable(byte) tells whether PSTR may see the byte: false for ESC while an emulation
    // is on or for a byte inside an escape sequence. Without it every byte is matchable.
    explicit ReceiveWait(Interpreter& in, std::function<bool(std::uint8_t)> matchable = {})
        : in_(in), matchable_(std::move(matchable)) {}

    void observe(std::span<const std::uint8_t> bytes) override {
        for (std::uint8_t b : bytes) {
            if (!in_.promptActive()) return;
            in_.onReceivedByte(b, !matchable_ || matchable_(b));
        }
    }

private:
    Interpreter& in_;
    std::function<bool(std::uint8_t)> matchable_;
};

} // namespace telvora::macro
