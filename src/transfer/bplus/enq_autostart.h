// B+ on the terminal's receive path (while the session's protocol is CIS-B+): the host's
// ENQ is answered at once with DLE '+' '+' DLE '0' after the port is set to 8 data bits,
// no parity, 1 stop bit and the link's values are reset; DLE 'B' claims the stream for the
// engine, which reads the packet on from its sequence digit.
#pragma once
#include "terminal/hooks.h"
#include "transfer/bplus/params.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace telvora::transfer::bplus {

inline constexpr std::array<std::uint8_t, 5> kEnqReply{kDle, '+', '+', kDle, '0'};

class EnqAutoStart : public terminal::AutoStartDetector {
public:
    struct Actions {
        // Port to 8 data bits, no parity, 1 stop bit (the line monitor told), transmit
        // queue flushed.
        std::function<void()> eightBitsNoParity;
        std::function<void(std::span<const std::uint8_t>)> send;
        // DLE 'B' was seen: start the engine on the same LinkState.
        std::function<void()> start;
    };

    EnqAutoStart(LinkState& state, Actions actions) : state_(state), actions_(std::move(actions)) {}
    terminal::AutoStartVerdict see(std::uint8_t byte) override;
    void reset() override { dle_ = false; }
    std::size_t quietRun(std::span<const std::uint8_t> bytes) const override;

private:
    LinkState& state_;
    Actions actions_;
    bool dle_ = false;
};

} // namespace telvora::transfer::bplus
