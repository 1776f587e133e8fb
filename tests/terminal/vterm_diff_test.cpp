// Differential test against libvterm, a faithful VT-102-class emulator: table cases of
// what a VT-102 does (text and the last column, cursor moves and margins, erases, insert
// and delete, SGR 0/1/4/5/7, scroll regions, origin mode, character sets, reports), and
// vttest's own screens for menus 1 to 3 and 8 (fixtures in vttest/, made by record.py).
//
// Left out of the comparison on purpose:
//  - ESC Z and CSI c: we answer ESC [ ? 6 c (a VT-102); libvterm answers as a VT100 with
//    options, so only CSI n reports are compared.
//  - G2 and G3 (ESC * x, ESC + x) are taken but never invoked.
//  - Where libvterm itself slips on a vttest screen, that screen is pinned (kVttestPinned).
//  - libvterm bounds CSI A / CSI B by the scroll region only in origin mode and reports
//    CSI 6 n from the screen's top in origin mode; a VT-102 stops at the region's margin
//    when the cursor starts inside it, and counts reported rows from the region's top in
//    origin mode (both in scripts/vt102_editing.txt).
#include "terminal/colors.h"
#include "terminal/glyphs.h"
#include "terminal/playback_dump.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace telvora::test {
namespace {

using namespace telvora::terminal;

struct Replies : ReplySink {
    std::string bytes;
    void reply(std::span<const std::uint8_t> b) override { bytes.append(b.begin(), b.end()); }
};

class Reference {
public:
    Reference() : vt_(vterm_new(24, 80)) {
        vterm_set_utf8(vt_, 0);
        vterm_output_set_callback(vt_, &Reference::output, this);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Reference() { vterm_free(vt_); }
    void write(const std::string& s) {
        vterm_input_write(vt_, s.data(), s.size());
        vterm_screen_flush_damage(screen_);
    }
    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return c;
    }
    VTermPos cursor() const {
        VTermPos p{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return p;
    }
    std::string replies;

private:
    static void output(const char* s, size_t len, void* user) {
        static_cast<Reference*>(user)->replies.append(s, len);
    }
    VTerm* vt_;
    VTermScreen* screen_;
};

struct Case {
    const char* name;
    const char* bytes;
};

const Case kCases[] = {
    {"text and line ends", "hello\r\nworld\r\n\r\n  indented\n\rx"},
    {"backspace and tab", "abc\b\bX\tY\tZ\r\n\tq"},
    {"cursor position", "\e[5;10HA\e[HB\e[12;40fC\e[;7HD\e[3HE"},
    {"cursor moves inside the screen", "\e[10;10H\e[3AU\e[2BD\e[5CR\e[4DL\e[99AT\e[99DS\e[50BZ"},
    {"cursor cut to the screen", "\e[99;70Hx\e[30;5Hy\e[5;200H"},
    {"erase in line 0 and 2", "0123456789\e[1;5H\e[K\r\nabcdef\e[2;3H\e[2K"},
    {"erase below", "line1\r\nline2\r\nline3\r\nline4\e[2;3H\e[J"},
    {"erase all", "some\r\ntext\e[2J\e[3;3Hafter"},
    {"erase below from home", "abc\r\ndef\e[H\e[Jnew"},
    {"SGR 0 1 4 5 7", "n\e[1mb\e[4mu\e[5mk\e[7mr\e[0mn\e[1;4mx\e[mn\e[7;5my\e[0m."},
    {"save and restore with attributes", "\e[3;4H\e[1m\e7\e[0m\e[20;20Hz\e8a"},
    {"scroll region line feeds",
     "\e[1;1Hr1\r\nr2\r\nr3\r\nr4\r\nr5\r\nr6\e[2;4r\e[4;1H\n\nnew\e[r"},
    {"reverse index at the region top", "a\r\nb\r\nc\r\nd\r\ne\e[2;4r\e[2;1H\eM\eMtop\e[r"},
    {"index and next line", "\e[23;1Hx\eDy\eEz\eDw"},
    {"full screen scrolling",
     "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n"
     "14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n20\r\n21\r\n22\r\n23\r\n24\r\n25\r\n26"},
    {"origin mode", "\e[5;15r\e[?6h\e[2;3Hin\e[99;1Hlow\e[?6lout"},
    {"line drawing set", "\e(0lqqqk\r\nx   x\r\nmqqqj\e(B text q"},
    {"shift out and in", "\e)0a\x0eqx\x0f"
                         "b"},
    {"insert mode", "abcdef\e[1;3H\e[4hXY\e[4lZ"},
    {"insert line inside the region", "a\r\nb\r\nc\r\nd\e[2;1H\e[L"},
    {"status report", "\e[5n\e[7;9H\e[6n"},
    {"double width line", "\e#6wide\r\nnormal"},
    {"last column waits for the next character",
     "\e[1;75H0123456789\e[2;80HX\r\nY\e[3;80HZ\bW\e[5;80HQ\e[1mR"},
    {"autowrap off overwrites the last column", "\e[?7l\e[1;78Habcdef\e[?7h\e[2;79Habc"},
    {"cursor moves stop at the margins", "\e[3;75H\e[20Cx\e[4;5H\e[20Dy\e[0A\e[0Cz"},
    {"erase to the line and screen start include the cursor",
     "abcdef\r\nghijkl\e[1;3H\e[1K\e[2;4H\e[1J"},
    {"insert and delete characters", "hello world\e[H\e[Pxyz\e[1;3H\e[2@AB\e[1;9H\e[3P"},
    {"erase characters", "abcdefgh\e[1;3H\e[3X\e[1;8H\e[9X"},
    {"insert and delete lines with counts",
     "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\e[2;6r\e[3;4H\e[2L\e[4;1H\e[3M\e[7;1H\e[L\e[r"},
    {"controls inside a sequence", "abc\e[\b2Dx\e[2\r;3Hy\e[3\x18"
                                   "Cz"},
    {"alignment pattern", "\e[5;10r\e#8\e[12;1H\nx"},
    {"tab stops", "\tA\e[1;4H\eH\r\tB\e[3g\r\tC\e[2;75H\t\tD"},
    {"reverse screen", "ab\e[?5hcd\e[7mef"},
    {"British set", "\e(A#\e(B#"},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Every cell, line size and the cursor of our screen against libvterm's; empty when they
// agree. Describes at most `limit` differences.
std::vector<std::string> differences(const Terminal& t, const Reference& ref, int limit = 8) {
    const Screen& sc = t.screen();
    const bool screenReversed = t.modes().reverseScreen; // libvterm reports it per cell
    std::vector<std::string> out;
    auto note = [&](std::string what, int row, int col) {
        if (static_cast<int>(out.size()) < limit)
            out.push_back(what + " at row " + std::to_string(row) + " col " + std::to_string(col));
    };
    for (int row = 0; row < Screen::kRows; ++row) {
        const int line = sc.screenTop() + row;
        const bool used = line <= sc.lastUsedLine();
        for (int col = 0; col < 80; ++col) {
            const VTermScreenCell want = ref.cell(row, col);
            const char32_t wantChar = want.chars[0] ? want.chars[0] : U' ';
            char32_t got = U' ';
            std::uint8_t attr = 0;
            if (used) {
                got = screenGlyph(sc.chars(line)[col], true);
                attr = sc.attrs(line)[col];
            }
            if (got != wantChar)
                note("character U+" + std::to_string(got) + " for U+" + std::to_string(wantChar),
                     row, col);
            if (((attr & VtBold) != 0) != (want.attrs.bold != 0)) note("bold", row, col);
            if (((attr & VtUnderline) != 0) != (want.attrs.underline != 0))
                note("underline", row, col);
            if (((attr & VtBlink) != 0) != (want.attrs.blink != 0)) note("blink", row, col);
            if ((((attr & VtReverse) != 0) != screenReversed) != (want.attrs.reverse != 0))
                note("reverse", row, col);
        }
        const bool dwl = used && sc.lineSize(line) != LineSize::Normal;
        if (dwl != (ref.cell(row, 0).attrs.dwl != 0)) note("line size", row, 0);
    }
    const VTermPos cur = ref.cursor();
    if (sc.cursorRow() != cur.row || sc.cursorColumn() != cur.col)
        note("cursor " + std::to_string(sc.cursorRow()) + "," + std::to_string(sc.cursorColumn()) +
                 " for",
             cur.row, cur.col);
    return out;
}

TerminalSettings vt102() {
    TerminalSettings s;
    s.emulation = Emulation::Vt102;
    s.nondestructiveBackspace = true; // as a VT-102's backspace
    return s;
}

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += "\n  " + l;
    return s;
}

class VtermDifference : public ::testing::TestWithParam<Case> {};

TEST_P(VtermDifference, SameScreenAsLibvterm) {
    const Case& c = GetParam();
    Terminal ours(vt102());
    Replies replies;
    ours.setReplySink(&replies);
    ours.write(std::string(c.bytes));
    Reference ref;
    ref.write(c.bytes);
    const auto diff = differences(ours, ref);
    EXPECT_TRUE(diff.empty()) << c.name << join(diff);
    EXPECT_EQ(replies.bytes, ref.replies) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, VtermDifference, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

std::string readFixture(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The vttest screens on which libvterm is not what a VT-102 shows, and why. For these our
// screen must equal the one pinned in vttest/expected/menuM-NN.txt (24 rows as text).
struct PinnedScreen {
    int menu;
    int screen;
    const char* why;
};
const PinnedScreen kVttestPinned[] = {
    {2, 15,
     "libvterm slips: ESC 8 does not bring back the character set ESC 7 saved, so half of "
     "vttest's ten line-drawing characters show as 'q' (a VT-102 restores G0, G1 and the "
     "shift state; pyte agrees with this screen)"},
    {3, 1,
     "libvterm slips: ESC ( 2 (the alternate ROM's graphics) shows the DEC graphics on a VT-102 "
     "(libvterm: ASCII); DEC graphics 5Fh is a blank on a VT-102 (libvterm: '_'); "
     "other glyphs for <= and >="},
};

const PinnedScreen* pinned(int menu, int screen) {
    for (const auto& k : kVttestPinned)
        if (k.menu == menu && k.screen == screen) return &k;
    return nullptr;
}

std::string screenText(const Screen& sc) {
    std::string out;
    for (int r = 0; r < Screen::kRows; ++r)
        out += screenRowText(sc, r, true) + "\n";
    return out;
}

// vttest's menus 1 to 3 and 8 (cursor movements, screen features, character sets, insert
// and delete), recorded on a pty by vttest/record.py: every screen is fed after the ones
// before it and compared where vttest waits for RETURN.
TEST(Vttest, MenusAsAVt102) {
    const std::filesystem::path dir = TELVORA_VTTEST_DIR;
    for (int menu : {1, 2, 3, 8}) {
        Terminal ours(vt102());
        Replies replies;
        ours.setReplySink(&replies);
        Reference ref;
        const auto folder = dir / ("menu" + std::to_string(menu));
        int screens = 0;
        for (int n = 0;; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d.bin", n);
            if (!std::filesystem::exists(folder / name)) break;
            const std::string bytes = readFixture(folder / name);
            ours.write(bytes);
            ref.write(bytes);
            ++screens;
            if (const PinnedScreen* pin = pinned(menu, n)) {
                std::snprintf(name, sizeof name, "menu%d-%02d.txt", menu, n);
                EXPECT_EQ(screenText(ours.screen()), readFixture(dir / "expected" / name))
                    << "menu " << menu << " screen " << n << " (" << pin->why << ")";
                EXPECT_FALSE(differences(ours, ref).empty())
                    << "menu " << menu << " screen " << n << " is now libvterm's: unpin it";
                continue;
            }
            const auto diff = differences(ours, ref, 12);
            EXPECT_TRUE(diff.empty()) << "menu " << menu << " screen " << n << join(diff);
        }
        EXPECT_GT(screens, 2) << "menu " << menu;
    }
}

} // namespace
} // namespace telvora::test
