// Hand-made BBS art files (art/*.ans) on our Ansi-BBS screen against ansilove, a renderer
// of such art: ansilove draws each file to a PNG of 8 x 16 cells; every cell of ours is
// drawn again with ansilove's own glyph bitmaps (taken from a file that holds every
// character once) in our colours, and must give the same pixels. Done twice: blink as
// blink (ansilove's default) and with iCE colours (blink as a bright background, -i).
// Where ansilove slips, art/NAME.pins holds the cell as the PC's ANSI driver draws it.
#include "terminal/colors.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace telvora::test {
namespace {

namespace fs = std::filesystem;
using namespace telvora::terminal;

constexpr int kCellW = 8, kCellH = 16;

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// A rendered picture as palette indexes 0..15 (the PC's 16 colours), -1 for others.
struct Picture {
    int width = 0, height = 0;
    std::vector<int> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

int vgaIndex(unsigned rgb) {
    static constexpr std::array<unsigned, 16> kVga = {
        0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
        0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        if (kVga[static_cast<std::size_t>(i)] == rgb) return i;
    return -1;
}

Picture render(const fs::path& ans, const fs::path& png, bool ice) {
    run("ansilove " + std::string(ice ? "-i " : "") + "'" + ans.string() + "' -o '" + png.string() +
        "' >/dev/null 2>&1");
    Picture pic;
    const std::string size = run("identify -format '%w %h' '" + png.string() + "'");
    if (std::sscanf(size.c_str(), "%d %d", &pic.width, &pic.height) != 2) return {};
    const std::string rgb = run("convert '" + png.string() + "' -depth 8 rgb:-");
    if (rgb.size() != static_cast<std::size_t>(pic.width * pic.height * 3)) return {};
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        auto c = [&](std::size_t k) { return static_cast<unsigned char>(rgb[i + k]); };
        pic.pixels.push_back(vgaIndex(c(0) << 16 | c(1) << 8 | c(2)));
    }
    return pic;
}

// Bytes whose glyph ansilove never draws from the file, because it acts on them.
bool actsOn(int b) {
    return b == 9 || b == 10 || b == 13 || b == 26 || b == 27;
}

using Glyph = std::array<bool, kCellW * kCellH>;

// Every character at a known cell, grey on black: row r holds 16 characters from 16 r,
// each after a cursor position (those ansilove acts on are left blank).
std::array<Glyph, 256> glyphsOfAnsilove(const fs::path& dir) {
    std::string ans;
    for (int b = 0; b < 256; ++b) {
        ans += "\033[" + std::to_string(b / 16 + 1) + ";" + std::to_string(b % 16 + 1) + "H";
        ans += static_cast<char>(actsOn(b) ? ' ' : b);
    }
    std::ofstream(dir / "all.ans", std::ios::binary) << ans;
    const Picture pic = render(dir / "all.ans", dir / "all.png", false);
    std::array<Glyph, 256> glyphs{};
    if (pic.pixels.empty()) return glyphs;
    for (int b = 0; b < 256; ++b)
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x)
                glyphs[static_cast<std::size_t>(b)][static_cast<std::size_t>(y * kCellW + x)] =
                    pic.at((b % 16) * kCellW + x, (b / 16) * kCellH + y) != 0;
    return glyphs;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The colours ansilove used in a cell, for the failure message.
std::string coloursOf(const Picture& pic, int col, int row) {
    std::array<bool, 17> seen{};
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x)
            seen[static_cast<std::size_t>(pic.at(col * kCellW + x, row * kCellH + y) + 1)] = true;
    std::string out;
    for (int i = 0; i < 17; ++i)
        if (seen[static_cast<std::size_t>(i)]) out += std::to_string(i - 1) + " ";
    return out;
}

// Cells where ansilove slips, from art/NAME.pins: "row col byte fg bg reason".
struct Pin {
    int row, col, byte, fg, bg;
};
std::vector<Pin> readPins(const fs::path& art) {
    std::vector<Pin> pins;
    std::ifstream in(fs::path(art).replace_extension(".pins"));
    std::string line;
    while (std::getline(in, line)) {
        Pin p{};
        if (line.empty() || line[0] == '#') continue;
        if (std::sscanf(line.c_str(), "%d %d %d %d %d", &p.row, &p.col, &p.byte, &p.fg, &p.bg) == 5)
            pins.push_back(p);
    }
    return pins;
}

class AnsiloveArt : public ::testing::TestWithParam<std::string> {};

TEST_P(AnsiloveArt, EveryCellAsAnsiloveDrawsIt) {
    const fs::path art = fs::path(TELVORA_SOURCE_DIR) / "tests/terminal/art" / GetParam();
    const fs::path dir = fs::temp_directory_path() / ("ansilove_test_" + GetParam());
    fs::create_directories(dir);
    const auto glyphs = glyphsOfAnsilove(dir);
    ASSERT_TRUE(std::any_of(glyphs['A'].begin(), glyphs['A'].end(), [](bool b) { return b; }))
        << "ansilove did not render (is it installed?)";
    const std::vector<Pin> pins = readPins(art);
    for (bool ice : {false, true}) {
        TerminalSettings settings;
        settings.emulation = Emulation::AnsiBbs;
        settings.colors.iceColors = ice;
        Terminal ours(settings);
        ours.write(readFile(art));
        const Screen& s = ours.screen();
        const Picture pic = render(art, dir / "art.png", ice);
        ASSERT_EQ(pic.width, 80 * kCellW) << GetParam();
        const int rows = pic.height / kCellH;
        ASSERT_LE(rows, Screen::kRows) << GetParam() << ": the art must fit on the screen";
        int bad = 0;
        for (int row = 0; row < rows; ++row) {
            const int line = s.screenTop() + row;
            for (int col = 0; col < 80; ++col) {
                int ch = ' ', fg = 7, bg = 0;
                if (line <= s.lastUsedLine()) {
                    ch = s.chars(line)[col];
                    const AnsiColors c =
                        ansiCellColors(s.attrs(line)[col], s.marks(line)[col], ice);
                    fg = c.foreground + (c.foregroundBright ? 8 : 0);
                    bg = c.background + (c.backgroundBright ? 8 : 0);
                }
                ASSERT_FALSE(actsOn(ch)) << "row " << row << " col " << col;
                const Glyph& g = glyphs[static_cast<std::size_t>(ch)];
                bool same = true;
                for (int y = 0; y < kCellH && same; ++y)
                    for (int x = 0; x < kCellW && same; ++x)
                        same = pic.at(col * kCellW + x, row * kCellH + y) ==
                               (g[static_cast<std::size_t>(y * kCellW + x)] ? fg : bg);
                auto pin = std::find_if(pins.begin(), pins.end(),
                                        [&](const Pin& p) { return p.row == row && p.col == col; });
                if (pin != pins.end()) {
                    EXPECT_EQ((std::array{ch, fg, bg}), (std::array{pin->byte, pin->fg, pin->bg}))
                        << GetParam() << ": pinned cell " << row << "," << col;
                    EXPECT_FALSE(same) << GetParam() << ": ansilove now agrees at " << row << ","
                                       << col << "; drop the pin";
                    continue;
                }
                if (!same && ++bad <= 10)
                    ADD_FAILURE() << GetParam() << (ice ? " (iCE)" : "") << ": row " << row
                                  << " col " << col << ": ours is byte " << ch << " colour " << fg
                                  << " on " << bg << ", ansilove draws in colours "
                                  << coloursOf(pic, col, row);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Art, AnsiloveArt,
                         ::testing::Values("colours.ans", "moves.ans", "blink.ans", "glyphs.ans"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

} // namespace
} // namespace telvora::test
