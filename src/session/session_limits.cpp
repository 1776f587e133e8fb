// Range-checked reads of the indexed fields of the session record.
#include "session/session_limits.h"

#include <algorithm>

namespace telvora::session {
namespace {

// The fallback is returned as given and is not itself checked against count.
int Checked(int value, int count, int fallback) {
    return value >= 0 && value < count ? value : fallback;
}

} // namespace

int PortIndex(const SessionRecord& r) {
    // An out-of-range portIndex selects the last port block, index 3.
    return Checked(r.portIndex, kPortCount, kPortCount - 1);
}

const PortSettingsBlock& PortBlock(const SessionRecord& r) {
    return r.portSettings[static_cast<std::size_t>(PortIndex(r))];
}

PortSettingsBlock& PortBlock(SessionRecord& r) {
    return r.portSettings[static_cast<std::size_t>(PortIndex(r))];
}

int BaudIndex(const SessionRecord& r) {
    // The baud slot is picked through PortIndex, so a bad portIndex still indexes inside
    // baudIndex; the fallback is 3.
    return Checked(r.baudIndex[static_cast<std::size_t>(PortIndex(r))], kBaudCount, 3);
}

int SessionTypeOf(const SessionRecord& r) {
    return Checked(r.sessionType, kSessionTypeCount, kTerminalSession);
}
int Emulation(const SessionRecord& r) {
    return Checked(r.emulation, kEmulationCount, 1);
}

bool EmulationTakesUtf8(int emulation) {
    // Positions in the emulation list: Ansi 0, Ansi-BBS 1, None 2, Vidtex 3, VT-102 4, VT-52 5.
    constexpr int kNone = 2, kVt102 = 4;
    return emulation == kNone || emulation == kVt102;
}

bool Utf8Session(const SessionRecord& r) {
    // Uses the checked emulation, so an out-of-range value reads as 1, Ansi-BBS, which never takes
    // UTF-8.
    return (r.termFlags & kUtf8) != 0 && EmulationTakesUtf8(Emulation(r));
}
int Protocol(const SessionRecord& r) {
    return Checked(r.protocol, kProtocolCount, 7);
}
int ModemType(const SessionRecord& r) {
    return Checked(r.modemType, kModemTypeCount, 0);
}
int CommBufferSize(const SessionRecord& r) {
    return Checked(r.commBufferSize, kBufferSizeCount, 0);
}
int ScrollPages(const SessionRecord& r) {
    return Checked(r.scrollPages, kScrollPagesCount, 1);
}
int FkeyCtrlSet(const SessionRecord& r) {
    return Checked(r.fkeyCtrlSet, kFkeySets, 0);
}
int TabWidth(const SessionRecord& r) {
    // Zero, negative or over-132 widths read as 8.
    return r.tabWidth >= 1 && r.tabWidth <= kMaxTabWidth ? r.tabWidth : 8;
}
int PhoneEntryCount(const SessionRecord& r) {
    return std::max<int>(r.phoneEntryCount, 0);
}

ColorIndexes SessionColors(const SessionRecord& r, int colorCount) {
    // n is clamped to 2..256. For 16 colours the standard choice is screen 0, char 15, bold 11 and
    // blink 12; for 2 colours it is screen 0 with char, bold and blink all 1.
    const int n = std::clamp(colorCount, 2, kMaxColorIndex + 1);
    ColorIndexes standard;
    standard.screen = 0;
    standard.chr = n - 1;
    standard.bold = n < 6 ? 1 : n - 5;
    standard.blink = n < 5 ? 1 : n - 4;
    // savedColorCount is one byte: 256 colours are stored as 0.
    if (r.savedColorCount != (colorCount & 0xFF)) return standard;
    ColorIndexes c;
    // Each saved index is checked against n, and a bad one falls back to its standard value.
    c.screen = Checked(r.colorScreen, n, standard.screen);
    c.chr = Checked(r.colorChar, n, standard.chr);
    c.bold = Checked(r.colorBold, n, standard.bold);
    c.blink = Checked(r.colorBlink, n, standard.blink);
    return c;
}

void AdaptColorsToDisplay(SessionRecord& r, int colorCount) {
    const ColorIndexes c = SessionColors(r, colorCount);
    r.colorScreen = static_cast<std::int16_t>(c.screen);
    r.colorChar = static_cast<std::int16_t>(c.chr);
    r.colorBold = static_cast<std::int16_t>(c.bold);
    r.colorBlink = static_cast<std::int16_t>(c.blink);
    // Storing the count makes a later SessionColors with the same colorCount take the saved
    // indexes instead of the standard ones.
    r.savedColorCount = static_cast<std::uint8_t>(colorCount & 0xFF);
}

} // namespace telvora::session
