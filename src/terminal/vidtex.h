// What Vidtex adds to VT-52 besides pictures: the identification answered to ESC I and the
// colour escape ESC k.
#pragma once
#include "terminal/settings.h"

#include <cstdint>
#include <string>

namespace telvora::terminal {

// The identification text, ",+", a checksum (the sum of the byte values of both, in
// decimal, padded to four characters in front with zero bytes) and CR.
std::string vidtexIdentification();

// The attribute after ESC k c. The high nibble of c chooses the foreground (drawn bright),
// the low nibble the background; both replace their fields, and bits 0 (bright) and 1 (the
// fields hold colours) are set so that a repaint shows the same colours. A nibble that
// leaves its colour unchanged keeps the field, or, when the attribute held no colours yet,
// takes the code nearest to the session's character or screen colour.
std::uint8_t vidtexColorAttribute(std::uint8_t attribute, std::uint8_t c,
                                  const SessionColors& colors);

} // namespace telvora::terminal
