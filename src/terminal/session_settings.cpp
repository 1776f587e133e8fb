// Session record fields to terminal settings.
#include "terminal/session_settings.h"

#include <algorithm>

namespace telvora::terminal {

TerminalSettings terminalSettingsFor(const session::SessionRecord& r,
                                     const std::function<std::string(std::string_view)>& expand) {
    TerminalSettings s;
    s.emulation = r.emulation <= 5 ? static_cast<Emulation>(r.emulation) : Emulation::Ansi;
    s.columns = r.columns132 ? 132 : 80;
    s.scrollPages = std::min<int>(r.scrollPages, 3);
    s.tabWidth = r.tabWidth; // clamped to 1..columns where it is used
    s.autoWrap = r.autoWrap != 0;
    s.crOnLf = r.crOnLf != 0;
    s.lfOnCr = r.lfOnCr != 0;
    s.nondestructiveBackspace = (r.termFlags & session::kNonDestructBackspace) != 0;
    std::string answerback = session::TextOf(r.answerback);
    s.answerback = expand ? expand(answerback) : answerback;
    int port = std::clamp<int>(r.portIndex, 0, session::kPortCount - 1);
    s.noGraphicChars =
        r.noGraphicChars != 0 || r.portSettings[static_cast<std::size_t>(port)].byteSize < 8;
    for (std::size_t i = 0; i < s.displayFilter.size(); ++i)
        s.displayFilter[i] = r.displayFilter[i] == 1;
    s.oneCharDoubleClick = r.oneCharDoubleClick != 0;
    s.colors.character = r.colorChar & 15;
    s.colors.screen = r.colorScreen & 15;
    s.colors.bold = r.colorBold & 15;
    s.colors.blink = r.colorBlink & 15;
    s.colors.displayColors = 16; // a true-colour display: no separate Ansi bold colour
    s.colors.ansiBold = false;
    return s;
}

} // namespace telvora::terminal
