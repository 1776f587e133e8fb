// The headless playback command.
#include "terminal/playback_dump.h"

#include "terminal/glyphs.h"
#include "terminal/png_writer.h"
#include "terminal/receive_path.h"
#include "terminal/terminal.h"

#include <cstring>
#include <fstream>
#include <ostream>
#include <vector>

namespace telvora::terminal {

// Rows are offset by screenTop(), so row 0 is the ring line at the top of the visible screen.
std::string screenRowText(const Screen& s, int row, bool vt102) {
    return lineText(s, s.screenTop() + row, vt102);
}

std::string lineText(const Screen& s, int line, bool vt102) {
    // Negative lines and lines past lastUsedLine() give empty text.
    if (line < 0 || line > s.lastUsedLine()) return {};
    const std::uint8_t* c = s.chars(line);
    int n = s.columns();
    // Trailing blanks are trimmed by the byte cells, and that count n is then used by both
    // branches below.
    while (n > 0 && c[n - 1] == ' ')
        --n;
    std::string out;
    // When the line has code points, glyphs come from them and kWideTail cells are skipped;
    // otherwise each byte goes through screenGlyph with the VT-102 flag.
    if (const char32_t* u = s.codePoints(line)) {
        for (int i = 0; i < n; ++i)
            if (u[i] != kWideTail) appendUtf8(out, codePointGlyph(u[i]));
        return out;
    }
    for (int i = 0; i < n; ++i)
        appendUtf8(out, screenGlyph(c[i], vt102));
    return out;
}

std::string screenRowAttributes(const Screen& s, int row) {
    static constexpr char kHex[] = "0123456789abcdef";
    int line = s.screenTop() + row;
    std::string out;
    out.reserve(static_cast<std::size_t>(2 * s.columns()));
    for (int i = 0; i < s.columns(); ++i) {
        // Rows past the last used line show the default attribute, so every row prints 2 * columns
        // hex digits; e.g. attribute 0x1F prints as "1f".
        std::uint8_t a = line <= s.lastUsedLine() ? s.attrs(line)[i] : s.defaultAttribute();
        out += kHex[a >> 4];
        out += kHex[a & 15];
    }
    return out;
}

int runPlaybackDump(const PlaybackDumpOptions& o, std::ostream& out, std::ostream& err) {
    std::ifstream in(o.file, std::ios::binary);
    if (!in) {
        err << "telvora: cannot open " << o.file << "\n";
        return 1;
    }
    TerminalSettings settings;
    settings.emulation = o.emulation;
    settings.columns = o.columns;
    settings.utf8 = o.utf8;
    if (o.dumpScrollback) settings.scrollPages = 3; // the longest scroll-back a session keeps
    Terminal terminal(settings);
    ReceivePath path(terminal);
    // The receive path skips its detectors in playback, and the terminal is put in playback as
    // well.
    path.setPlayback(true);
    std::vector<char> buf(64 * 1024);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // gcount covers a final partial block, so a 70,000-byte file is fed as 65,536 bytes and
        // then 4,464.
        auto n = static_cast<std::size_t>(in.gcount());
        if (n == 0) break;
        path.feed(std::span(reinterpret_cast<const std::uint8_t*>(buf.data()), n));
    }
    const Screen& s = terminal.screen();
    bool vt102 = o.emulation == Emulation::Vt102;
    if (o.dumpScrollback)
        for (int line = 0; line < s.screenTop(); ++line)
            out << lineText(s, line, vt102) << "\n";
    for (int r = 0; r < Screen::kRows; ++r)
        out << screenRowText(s, r, vt102) << "\n";
    if (o.dumpAttributes)
        for (int r = 0; r < Screen::kRows; ++r)
            out << screenRowAttributes(s, r) << "\n";
    // Slot 0 means no picture was asked for, so the dump ends successfully here.
    if (o.pictureSlot == 0) return 0;
    const Picture* picture = terminal.pictures().picture(o.pictureSlot);
    if (!picture) {
        err << "telvora: no picture arrived in slot " << o.pictureSlot << "\n";
        return 1;
    }
    if (!writePng(*picture, o.picturePng)) {
        err << "telvora: cannot write " << o.picturePng << "\n";
        return 1;
    }
    return 0;
}

int runPlaybackCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    PlaybackDumpOptions o;
    bool playback = false;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        // Options that take a value match only when a value follows; otherwise they fall through
        // every branch and are ignored, as unknown arguments are.
        if (a == "--playback" && hasValue) {
            o.file = argv[++i];
            playback = true;
        } else if (a == "--emulation" && hasValue) {
            auto e = emulationFromName(argv[++i]);
            if (!e) {
                err << "telvora: unknown emulation " << argv[i]
                    << " (Ansi, Ansi-BBS, None, Vidtex, VT-102, VT-52)\n";
                return 2;
            }
            o.emulation = *e;
        } else if (a == "--columns" && hasValue) {
            std::string_view c = argv[++i];
            if (c != "80" && c != "132") {
                err << "telvora: --columns takes 80 or 132\n";
                return 2;
            }
            o.columns = c == "132" ? 132 : 80;
        } else if (a == "--dump-screen") {
            dump = true;
        } else if (a == "--picture-png" && i + 2 < argc) {
            std::string_view slot = argv[++i];
            o.picturePng = argv[++i];
            // The slot must be one digit from 1 to 8; e.g. "3" gives pictureSlot 3, while "9" or
            // "10" ends with status 2.
            if (slot.size() != 1 || slot[0] < '1' || slot[0] > '8') {
                err << "telvora: --picture-png takes a slot 1..8 and a file name\n";
                return 2;
            }
            o.pictureSlot = slot[0] - '0';
        } else if (a == "--dump-scrollback") {
            o.dumpScrollback = true;
        } else if (a == "--utf8") {
            o.utf8 = true;
        } else if (a == "--dump-attributes") {
            o.dumpAttributes = true;
        }
    }
    // Without both --playback and --dump-screen the result is -1, but a bad option value has
    // already returned 2 above.
    if (!playback || !dump) return -1;
    return runPlaybackDump(o, out, err);
}

} // namespace telvora::terminal
