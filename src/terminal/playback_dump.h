// Headless playback: a captured file's bytes go through the receive path (no window, no
// port, no answers) and the 24 screen rows are printed as UTF-8 text, optionally followed
// by the attribute bytes as hex rows; RLE pictures that arrived can be written out as PNG.
// With --dump-scrollback the lines that scrolled off the screen (up to 217 of them) come
// first, oldest first.
// --utf8 takes the received text as UTF-8 (the session option, for VT-102 and None).
//   telvora --playback FILE [--emulation NAME] [--columns 80|132] [--utf8] --dump-screen
//           [--dump-scrollback] [--dump-attributes] [--picture-png SLOT FILE]
#pragma once
#include "terminal/screen.h"
#include "terminal/settings.h"

#include <iosfwd>
#include <string>

namespace telvora::terminal {

struct PlaybackDumpOptions {
    std::string file;
    Emulation emulation = Emulation::Ansi;
    int columns = 80;
    bool utf8 = false;
    bool dumpAttributes = false;
    bool dumpScrollback = false;
    int pictureSlot = 0; // 1..8: write that picture to picturePng
    std::string picturePng;
};

int runPlaybackDump(const PlaybackDumpOptions& options, std::ostream& out, std::ostream& err);

// Runs the command above when argv holds "--playback" with "--dump-screen"; returns its
// exit status, or -1 when argv does not ask for it (the program then starts normally).
int runPlaybackCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Screen row 0..23 as UTF-8 through the display's glyph mapping, trailing blanks removed.
std::string screenRowText(const Screen& screen, int row, bool vt102);
// Line n of the ring (scroll-back and screen) the same way; empty past the last used line.
std::string lineText(const Screen& screen, int line, bool vt102);
// The row's attribute bytes as two hex digits each.
std::string screenRowAttributes(const Screen& screen, int row);

} // namespace telvora::terminal
