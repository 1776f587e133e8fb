// Session record fields to terminal settings.
#include "terminal/session_settings.h"

#include "session/session_limits.h"

namespace telvora::terminal {

TerminalSettings terminalSettingsFor(const session::SessionRecord& r,
                                     const std::function<std::string(std::string_view)>& expand) {
    // Every index and count goes through the session layer's range checks, so a field
    // out of range means the same here as everywhere else (the field's default).
    TerminalSettings s;
    s.emulation = static_cast<Emulation>(session::Emulation(r));
    s.columns = r.columns132 ? 132 : 80;
    s.scrollPages = session::ScrollPages(r);
    s.tabWidth = session::TabWidth(r); // clamped to 1..columns where it is used
    s.autoWrap = r.autoWrap != 0;
    s.crOnLf = r.crOnLf != 0;
    s.lfOnCr = r.lfOnCr != 0;
    s.nondestructiveBackspace = (r.termFlags & session::kNonDestructBackspace) != 0;
    std::string answerback = session::TextOf(r.answerback);
    s.answerback = expand ? expand(answerback) : answerback;
    // The byte size of the port that is really opened.
    s.noGraphicChars = r.noGraphicChars != 0 || session::PortBlock(r).byteSize < 8;
    for (std::size_t i = 0; i < s.displayFilter.size(); ++i)
        s.displayFilter[i] = r.displayFilter[i] == 1;
    s.oneCharDoubleClick = r.oneCharDoubleClick != 0;
    s.colors.displayColors = 16; // a true-colour display: no separate Ansi bold colour
    const session::ColorIndexes c = session::SessionColors(r, s.colors.displayColors);
    s.colors.character = c.chr;
    s.colors.screen = c.screen;
    s.colors.bold = c.bold;
    s.colors.blink = c.blink;
    s.colors.ansiBold = false;
    s.colors.iceColors = (r.termFlags & session::kIceColors) != 0;
    s.utf8 = (r.termFlags & session::kUtf8) != 0;
    return s;
}

} // namespace telvora::terminal
