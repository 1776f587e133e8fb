// The screen buffer as the Buffer commands copy it: every line from the oldest to the
// cursor line, each as wide as the session's lines; the cursor line only up to the
// cursor column. Bytes are the screen's own (what arrived), not display glyphs.
#pragma once
#include "terminal/screen.h"

#include <string>
#include <vector>

namespace telvora::capture {

// The lines without line ends; the last is the cursor line up to the cursor column. On a
// UTF-8 screen the printer gets the byte plane's stand-ins (the PC's bytes), a file UTF-8.
std::vector<std::string> screenBufferLines(const terminal::Screen& screen);
// The same joined as a file gets them: CR LF after every line but the cursor line.
std::string screenBufferText(const terminal::Screen& screen);

} // namespace telvora::capture
