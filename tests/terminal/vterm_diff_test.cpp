// Differential test against libvterm, a faithful VT-102-class emulator, on what our VT-102
// emulation shares with a real one: text away from the last column, cursor moves without
// margins, erase 0 and 2, SGR 0/1/4/5/7, scroll regions, character sets and reports.
//
// Known deliberate differences, kept out of the cases below (each has a script test):
//  - Writing the last column wraps at once; a VT-102 keeps the cursor there until the
//    next character (so the cursor after column 80 differs).
//  - CSI n C past the last column continues on the next line; a VT-102 stops at the margin.
//  - CSI 1 K and CSI 1 J leave the cursor cell; a VT-102 erases it too.
//  - CSI L inserts one line whatever its count; CSI M, CSI P, CSI @ and other unlisted
//    finals are no commands here (ESC [ 2 M waits for a later final).
//  - A count of 0 (CSI 0 A) moves by nothing; a VT-102 moves by one.
//  - Control bytes inside a control sequence are collected into it, not executed.
//  - CSI A / CSI B outside origin mode are bounded by the screen, not the scroll region.
//  - ESC Z and CSI c: we answer ESC [ ? 6 c (a VT-102); libvterm answers as a VT100 with
//    options, so only CSI n reports are compared.
//  - CSI 6 n in origin mode counts rows from the screen top.
//  - Backspace erases unless the session asks for a non-destructive one (set here).
//  - DEC private modes other than ?1 and ?6 (autowrap ?7, ...) are ignored.
#include "terminal/colors.h"
#include "terminal/glyphs.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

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
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class VtermDifference : public ::testing::TestWithParam<Case> {};

TEST_P(VtermDifference, SameScreenAsLibvterm) {
    const Case& c = GetParam();
    TerminalSettings s;
    s.emulation = Emulation::Vt102;
    s.nondestructiveBackspace = true; // as a VT-102's backspace
    Terminal ours(s);
    Replies replies;
    ours.setReplySink(&replies);
    ours.write(std::string(c.bytes));
    Reference ref;
    ref.write(c.bytes);

    const Screen& sc = ours.screen();
    for (int row = 0; row < Screen::kRows; ++row) {
        int line = sc.screenTop() + row;
        for (int col = 0; col < 80; ++col) {
            VTermScreenCell want = ref.cell(row, col);
            char32_t wantChar = want.chars[0] ? want.chars[0] : U' ';
            char32_t got = U' ';
            std::uint8_t attr = 0;
            if (line <= sc.lastUsedLine()) {
                got = screenGlyph(sc.chars(line)[col], true);
                attr = sc.attrs(line)[col];
            }
            ASSERT_EQ(static_cast<std::uint32_t>(got), static_cast<std::uint32_t>(wantChar))
                << c.name << ": character at row " << row << " col " << col;
            EXPECT_EQ((attr & VtBold) != 0, want.attrs.bold != 0)
                << c.name << " bold " << row << "," << col;
            EXPECT_EQ((attr & VtUnderline) != 0, want.attrs.underline != 0)
                << c.name << " underline";
            EXPECT_EQ((attr & VtBlink) != 0, want.attrs.blink != 0) << c.name << " blink";
            EXPECT_EQ((attr & VtReverse) != 0, want.attrs.reverse != 0) << c.name << " reverse";
        }
        if (line <= sc.lastUsedLine()) {
            bool dwl = sc.lineSize(line) != LineSize::Normal;
            EXPECT_EQ(dwl, ref.cell(row, 0).attrs.dwl != 0)
                << c.name << ": line size of row " << row;
        }
    }
    VTermPos cur = ref.cursor();
    EXPECT_EQ(sc.cursorRow(), cur.row) << c.name;
    EXPECT_EQ(sc.cursorColumn(), cur.col) << c.name;
    EXPECT_EQ(replies.bytes, ref.replies) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, VtermDifference, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

} // namespace
} // namespace telvora::test
