// What a step over a link asks of its caller: Idle = nothing to do until more bytes, room
// or a tick; Busy = did something, may have more; Done = the work is over.
#pragma once
#include <cstdint>

namespace telvora::base {

enum class Step : std::uint8_t { Idle, Busy, Done };

} // namespace telvora::base
