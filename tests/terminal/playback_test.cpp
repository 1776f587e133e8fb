// Headless playback: a file through the receive path, printed as text and hex attributes.
#include "terminal/playback_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace telvora::test {
namespace {

namespace fs = std::filesystem;

// Each test writes its capture to a temporary file named after the process id, and TearDown
// removes it.
class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        file = fs::temp_directory_path() / ("telvora_playback_" + std::to_string(::getpid()));
    }
    void TearDown() override { fs::remove(file); }
    void capture(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
    // "telvora" is prepended as argv[0]; the pointers stay valid while args lives, and both
    // streams are emptied so that lines() sees only this run.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "telvora");
        std::vector<const char*> argv;
        for (auto& a : args)
            argv.push_back(a.c_str());
        out.str("");
        err.str("");
        return terminal::runPlaybackCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> v;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }
    fs::path file;
    std::ostringstream out, err;
};

TEST_F(Playback, PrintsTheScreenRowsThroughTheGlyphMapping) {
    // The PC bytes C9 CD BB come out as box-drawing characters; ESC[3;5H puts B0 at row 2, column
    // 4, after four blanks.
    capture("\e[2J\e[1;31m\xc9\xcd\xbb\e[0m\r\nplain\e[3;5H\xb0");
    ASSERT_EQ(run({"--playback", file.string(), "--dump-screen", "--dump-attributes"}), 0);
    auto l = lines();
    // The dump is 24 text rows followed by 24 attribute rows of two hex digits per cell: 80
    // columns give 160 characters.
    ASSERT_EQ(l.size(), 48u);
    EXPECT_EQ(l[0], "╔═╗");
    EXPECT_EQ(l[1], "plain");
    EXPECT_EQ(l[2], "    ░");
    // The first three cells share the bold red attribute, and the fourth cell's attribute differs
    // from them.
    EXPECT_EQ(l[24].substr(0, 8), "0505051c");
    EXPECT_EQ(l[24].size(), 160u);
}

// 100 numbered lines: the 77 that scrolled off come first, then the 24 rows of the screen
// (lines 78 to 100 and the empty last row).
TEST_F(Playback, ScrollBackBeforeTheScreen) {
    std::string bytes;
    for (int i = 1; i <= 100; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    capture(bytes);
    ASSERT_EQ(run({"--playback", file.string(), "--dump-screen", "--dump-scrollback"}), 0);
    auto l = lines();
    ASSERT_EQ(l.size(), 77u + 24u);
    EXPECT_EQ(l[0], "line 1");
    EXPECT_EQ(l[76], "line 77");
    EXPECT_EQ(l[77], "line 78");
    EXPECT_EQ(l[99], "line 100");
    EXPECT_EQ(l[100], "");
    // Without the option only the screen.
    ASSERT_EQ(run({"--playback", file.string(), "--dump-screen"}), 0);
    EXPECT_EQ(lines().size(), 24u);
    EXPECT_EQ(lines()[0], "line 78");
}

TEST_F(Playback, Vt102LineDrawingAnd132Columns) {
    // ESC ( 0 selects the line-drawing set, where l q k are corners and a line; at 132 columns an
    // attribute row is 264 hex digits.
    capture("\e(0lqk\e(B");
    ASSERT_EQ(run({"--playback", file.string(), "--emulation", "vt-102", "--columns", "132",
                   "--dump-screen", "--dump-attributes"}),
              0);
    auto l = lines();
    EXPECT_EQ(l[0], "┌─┐");
    EXPECT_EQ(l[24].size(), 264u);
}

TEST_F(Playback, VidtexColoursAndPicturesStayOffTheScreen) {
    // ESC Y takes the row and column as 32 + n, so '!' '"' is row 1, column 2; the picture between
    // "b" and "c" leaves the row as "  abc".
    capture("\eY!\"\ekRab\eGM*4\eGNc");
    ASSERT_EQ(run({"--playback", file.string(), "--emulation", "Vidtex", "--dump-screen",
                   "--dump-attributes"}),
              0);
    auto l = lines();
    EXPECT_EQ(l[1], "  abc");
    EXPECT_EQ(l[25].substr(4, 6), "9b9b9b");
    // Slot 9 is outside the eight slots, which makes it a usage error (exit 2), not the
    // missing-picture failure (1).
    EXPECT_EQ(run({"--playback", file.string(), "--emulation", "Vidtex", "--dump-screen",
                   "--picture-png", "9", "x.png"}),
              2);
}

TEST_F(Playback, ErrorsAndOtherCommandLines) {
    // Exit codes: 1 for an unreadable file, 2 for a bad option value such as an unknown emulation
    // or 100 columns, and -1 when no dump is asked for and the window opens instead.
    EXPECT_EQ(run({"--playback", "/nonexistent/x", "--dump-screen"}), 1);
    capture("x");
    EXPECT_EQ(run({"--playback", file.string(), "--emulation", "VT-53", "--dump-screen"}), 2);
    EXPECT_EQ(run({"--playback", file.string(), "--columns", "100", "--dump-screen"}), 2);
    EXPECT_EQ(run({"--playback", file.string()}), -1); // without --dump-screen: the window
    EXPECT_EQ(run({"session.tsf"}), -1);
}

} // namespace
} // namespace telvora::test
