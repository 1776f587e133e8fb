// RLE pictures through the VT-52/Vidtex parser: hand-written run streams against the
// bitmaps they must give, hostile streams that must stay inside the bitmap, the eight
// slots and the windows that close under a picture.
#include "terminal/png_writer.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvora::test {
namespace {

using namespace telvora::terminal;

// Records what the windows would be told; can refuse to make a window.
struct Windows : PictureListener {
    std::vector<int> opened;
    std::vector<int> refused;
    int changes = 0;
    bool canOpen = true;
    bool pictureOpened(int slot) override {
        if (canOpen) opened.push_back(slot);
        return canOpen;
    }
    void pictureChanged(int) override { ++changes; }
    void pictureRefused(int message) override { refused.push_back(message); }
};

struct Vidtex {
    Vidtex() : t(settings()) { t.pictures().setListener(&windows); }
    static TerminalSettings settings() {
        TerminalSettings s;
        s.emulation = Emulation::Vidtex;
        return s;
    }
    void push(const std::string& bytes) { t.write(bytes); }
    const Picture& picture(int slot) { return *t.pictures().picture(slot); }
    int slotInUse() const { return t.vt52Parser().pictureSlot(); }
    Terminal t;
    Windows windows;
};

// Row y of the picture from column 0 to `width`, '#' white and '.' black.
std::string art(const Picture& p, int y, int width) {
    std::string s;
    for (int x = 0; x < width; ++x)
        s += p.pixel(x, y) ? '#' : '.';
    return s;
}

int whitePixels(const Picture& p) {
    int n = 0;
    for (auto v : p.pixels)
        n += v;
    return n;
}

// A run byte: 32 + length.
std::string run(int n) {
    return std::string(1, static_cast<char>(32 + n));
}

TEST(RlePicture, HandWrittenRunsGiveTheirBitmap) {
    Vidtex v;
    // Medium resolution, 128 wide. Row 0: 3 black, 4 white, 2 black, 1 white, 95 black,
    // 0 white (an empty run), 15 black, then a white run of 12 that wraps: 8 on row 0 and 4
    // on row 1. Then 3 black, 3 white.
    v.push("\eGM" + run(3) + run(4) + run(2) + run(1) + run(95) + run(0) + run(15) + run(12) +
           run(3) + run(3));
    ASSERT_EQ(v.windows.opened, std::vector<int>{1});
    const Picture& p = v.picture(1);
    EXPECT_EQ(p.width, 128);
    EXPECT_EQ(p.height, 96);
    EXPECT_EQ(art(p, 0, 12), "...####..#..");
    EXPECT_EQ(art(p, 0, 128).substr(116), "....########");
    EXPECT_EQ(art(p, 1, 12), "####...###..");
    EXPECT_EQ(whitePixels(p), 4 + 1 + 12 + 3);
    EXPECT_EQ(v.windows.changes, 1); // the row that ended
    // Controls inside a picture carry nothing; the picture goes on after them.
    v.push(std::string("\r\n\x01") + run(4) + run(1));
    EXPECT_EQ(art(p, 1, 15), "####...###....#");
    // ESC G N returns to text: only the text after it reaches the screen.
    v.push("\eGNok");
    EXPECT_EQ(v.slotInUse(), Vt52Parser::kTextMode);
    EXPECT_EQ(v.t.screen().chars(0)[0], 'o');
    EXPECT_EQ(v.t.screen().chars(0)[2], ' ');
}

TEST(RlePicture, HighResolutionAndEightBitRunBytes) {
    Vidtex v;
    // Bit 7 is cleared: 0xA2 is a run of 2, 0xA5 one of 5.
    v.push("\eGH\xa2\xa5");
    const Picture& p = v.picture(1);
    EXPECT_EQ(p.width, 256);
    EXPECT_EQ(p.height, 192);
    EXPECT_EQ(art(p, 0, 8), "..#####.");
}

TEST(RlePicture, GraphicsCursorEscapesMoveInsideThePicture) {
    Vidtex v;
    // ESC Y in graphics mode sets the picture cursor (x = column, y = row).
    v.push("\eGM\eY%*\eG");
    EXPECT_EQ(v.t.vt52Parser().decoder().x(), 10);
    EXPECT_EQ(v.t.vt52Parser().decoder().y(), 5);
    EXPECT_EQ(v.t.screen().cursorLine(), 0); // the text cursor stays
    // After a cursor escape the bytes are picture data again, drawn from the new cursor.
    v.push("\eGM\eY!\"" + run(1) + run(2) + "\eA" + run(0) + run(1));
    EXPECT_EQ(art(v.picture(2), 0, 7), ".....#.");
    EXPECT_EQ(art(v.picture(2), 1, 7), "...##..");
    EXPECT_EQ(v.t.screen().chars(0)[0], ' ');
    // Down past the last row and right past the last column stay on the picture.
    std::string down;
    for (int i = 0; i < 300; ++i)
        down += "\eB\eC";
    v.push(down);
    EXPECT_EQ(v.t.vt52Parser().decoder().y(), 95);
    EXPECT_EQ(v.t.vt52Parser().decoder().x(), 127);
    v.push("\eY\x7f\x7f");
    EXPECT_EQ(v.t.vt52Parser().decoder().y(), 95);
    v.push("\eY\x01\x01\eA\eD");
    EXPECT_EQ(v.t.vt52Parser().decoder().x(), 0);
    EXPECT_EQ(v.t.vt52Parser().decoder().y(), 0);
    v.push("\eGN\eB\eC");
    EXPECT_EQ(v.t.screen().cursorRow(), 1);
    EXPECT_EQ(v.t.screen().cursorColumn(), 1);
}

TEST(RlePicture, HostileStreamsStayInsideTheBitmap) {
    Vidtex v;
    // Longest runs without end: the picture fills and ends; the rest is swallowed.
    v.push("\eGM" + std::string(100000, '\x7f'));
    const Picture& p = v.picture(1);
    EXPECT_EQ(v.slotInUse(), Vt52Parser::kDiscard);
    EXPECT_EQ(p.pixels.size(), 128u * 96u);
    EXPECT_EQ(art(p, 95, 128).find('#') != std::string::npos, true);
    EXPECT_EQ(v.t.screen().chars(0)[0], ' '); // nothing reached the screen
    // A cursor placed on the last cell, then a long white run: clipped at the end.
    std::string right;
    for (int i = 0; i < 40; ++i)
        right += "\eC";
    v.push("\eGM\eY\x7f\x7f" + right + run(0) + run(95) + run(95) + "\eGN");
    const Picture& q = v.picture(2);
    EXPECT_EQ(whitePixels(q), 1);
    EXPECT_TRUE(q.pixel(127, 95));
    // Text after ESC G N shows again.
    v.push("after");
    EXPECT_EQ(v.t.screen().chars(0)[0], 'a');
}

TEST(RlePicture, NinthPictureIsRefusedAndClosingFreesItsSlot) {
    Vidtex v;
    for (int i = 0; i < 8; ++i)
        v.push("\eGM" + run(1) + run(1) + "\eGN");
    EXPECT_EQ(v.t.pictures().count(), 8);
    EXPECT_TRUE(v.windows.refused.empty());
    v.push("\eGH" + run(1) + run(1) + "text");
    EXPECT_EQ(v.windows.refused, std::vector<int>{4057});
    EXPECT_EQ(v.slotInUse(), Vt52Parser::kDiscard);
    EXPECT_EQ(v.t.screen().chars(0)[0], ' '); // its bytes were swallowed
    v.t.pictures().close(3);
    v.push("\eGN\eGH" + run(0) + run(7));
    EXPECT_EQ(v.slotInUse(), 3);
    EXPECT_EQ(art(v.picture(3), 0, 8), "#######.");
}

TEST(RlePicture, ClosedWindowEndsThePictureStillArriving) {
    Vidtex v;
    v.push("\eGM" + run(2) + run(2));
    v.t.pictures().close(1);
    v.push(run(5) + run(5) + "lost");
    EXPECT_EQ(v.slotInUse(), Vt52Parser::kDiscard);
    EXPECT_EQ(v.t.pictures().count(), 0);
    EXPECT_EQ(v.t.screen().chars(0)[0], ' ');
    v.push("\eGNshown");
    EXPECT_EQ(v.t.screen().chars(0)[0], 's');
}

TEST(RlePicture, WindowThatCannotBeMadeRefusesThePicture) {
    Vidtex v;
    v.windows.canOpen = false;
    v.push("\eGM" + run(1) + run(9) + "x");
    EXPECT_EQ(v.windows.refused, std::vector<int>{4056});
    EXPECT_EQ(v.t.pictures().count(), 0);
    EXPECT_EQ(v.t.screen().chars(0)[0], ' ');
}

TEST(RlePicture, VtFiftyTwoReceivesPicturesToo) {
    TerminalSettings s;
    s.emulation = Emulation::Vt52;
    Terminal t(s);
    t.write("\eGM" + run(0) + run(3) + "\eGN");
    ASSERT_NE(t.pictures().picture(1), nullptr);
    EXPECT_EQ(art(*t.pictures().picture(1), 0, 4), "###.");
}

TEST(RlePicture, SameBitmapWhenSplitAtEveryOffset) {
    std::string stream = "\eGM";
    for (int i = 0; i < 300; ++i)
        stream += run((i * 37) % 96);
    stream += "\eY#$" + run(0) + run(20) + "\eGNtail";
    Vidtex whole;
    whole.push(stream);
    for (std::size_t k = 1; k < stream.size(); ++k) {
        Vidtex split;
        split.push(stream.substr(0, k));
        split.push(stream.substr(k));
        ASSERT_EQ(split.picture(1).pixels, whole.picture(1).pixels) << "split at " << k;
        ASSERT_EQ(split.t.screen().chars(0)[0], 't');
    }
}

// A 3 x 2 picture (white pixels at (0,0) and (2,1)) written out byte by byte: signature,
// IHDR (depth 1, greyscale), one IDAT of a stored deflate block with its Adler-32, IEND.
TEST(PngWriter, TinyPictureMatchesHandWrittenBytes) {
    Picture p{3, 2, {1, 0, 0, 0, 0, 1}};
    const std::string want(
        "\x89PNG\r\n\x1a\n"
        "\x00\x00\x00\x0dIHDR\x00\x00\x00\x03\x00\x00\x00\x02\x01\x00\x00\x00\x00"
        "\xb5\x0f\x5b\xb7"
        "\x00\x00\x00\x0f"
        "IDAT\x78\x01\x01\x04\x00\xfb\xff\x00\x80\x00\x20\x01\xa4\x00\xa1"
        "\x9b\x8c\x9f\x7b"
        "\x00\x00\x00\x00IEND\xae\x42\x60\x82",
        8 + 25 + 27 + 12);
    std::string got = encodePng(p);
    EXPECT_EQ(got, want);
}

} // namespace
} // namespace telvora::test
