#include "terminal/vidtex.h"

#include "terminal/colors.h"

namespace telvora::terminal {

namespace {

constexpr std::string_view kIdentification = "#IBX,TELVORA1.0,CC,GH,GM,SS7o,PB";

constexpr int kKeep = -1;
// Foreground codes (0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white) by the
// high nibble: 0 green, 1 yellow, 2 blue, 3 white, 4 unchanged, 5 cyan, 6 magenta, 7 red,
// 8..15 green.
constexpr int kForeground[16] = {2, 3, 4, 7, kKeep, 6, 5, 1, 2, 2, 2, 2, 2, 2, 2, 2};
// Background codes (0 black 1 red 2 green 3 yellow 4 blue 5 cyan 6 magenta 7 white) by the
// low nibble: dark green, dark yellow, dark blue, light grey, unchanged, dark cyan,
// dark magenta, dark red, black, 9..15 unchanged.
constexpr int kBackground[16] = {2, 3,     4,     7,     kKeep, 5,     6,     1,
                                 0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};

constexpr std::uint8_t kBright = 1;
constexpr std::uint8_t kColored = 2;
constexpr std::uint8_t kFgMask = 0x1C;
constexpr std::uint8_t kBgMask = 0xE0;

long distance(Rgb a, Rgb b) {
    long d = 0;
    for (int shift : {0, 8, 16}) {
        long diff = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        d += diff * diff;
    }
    return d;
}

int nearestBackgroundCode(Rgb rgb, int displayColors) {
    const ColorTable& t = colorTable(displayColors);
    int best = 0;
    for (int code = 1; code < 8; ++code)
        if (distance(t[ansiBackgroundSlot(code)], rgb) < distance(t[ansiBackgroundSlot(best)], rgb))
            best = code;
    return best;
}

} // namespace

std::string vidtexIdentification() {
    std::string out(kIdentification);
    out += ",+";
    int sum = 0;
    for (char c : out)
        sum += static_cast<unsigned char>(c);
    std::string digits = std::to_string(sum);
    if (digits.size() < 4) out.append(4 - digits.size(), '\0');
    out += digits;
    out += '\r';
    return out;
}

std::uint8_t vidtexColorAttribute(std::uint8_t a, std::uint8_t c, const SessionColors& colors) {
    int fg = kForeground[c >> 4 & 15];
    int bg = kBackground[c & 15];
    bool bright = fg != kKeep || (a & kBright) != 0;
    if (!(a & kColored)) {
        // Until now the cell took the session's colours: start the fields from them.
        AnsiForeground f = ansiForegroundForSlot(nearestSlot(sessionColor(colors.character)));
        if (fg == kKeep) {
            fg = f.code;
            bright = f.bright;
        }
        if (bg == kKeep)
            bg = nearestBackgroundCode(sessionColor(colors.screen), colors.displayColors);
    }
    if (fg != kKeep) a = static_cast<std::uint8_t>((a & ~kFgMask) | fg << 2);
    if (bg != kKeep) a = static_cast<std::uint8_t>((a & ~kBgMask) | bg << 5);
    a = static_cast<std::uint8_t>(bright ? a | kBright : a & ~kBright);
    return static_cast<std::uint8_t>(a | kColored);
}

} // namespace telvora::terminal
