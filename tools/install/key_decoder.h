// Turns terminal input bytes into keys. An Escape byte followed within a short time by
// "[" or "O" starts a control sequence (ECMA-48 CSI, or SS3 as sent by cursor and
// function keys); such a sequence is read to its end and reported as one Extended key.
// An Escape with nothing after it in that time is the Esc key.
#pragma once
#include "console.h"

#include <functional>

namespace telvora::install {

inline constexpr int kNoByte = -1;     // nothing arrived in the time given
inline constexpr int kInputEnded = -2; // end of input or a read error
inline constexpr int kEscWaitMs = 60;  // how long a sequence may lag its Escape byte

// Returns the next byte (0..255), kNoByte after timeoutMs (-1: wait for ever), or
// kInputEnded.
using ByteSource = std::function<int(int timeoutMs)>;

Key decodeKey(const ByteSource& next);

} // namespace telvora::install
