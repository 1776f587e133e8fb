// CLIPTOFILE( and FILETOCLIP( through Qt's clipboard (offscreen), run from macro source
// from memory and through a re-read .tmc file: text in Windows-1252, pictures as bitmap
// files, and the failures.
#include "macro/core_builtins.h"
#include "macro/ui/qt_clipboard.h"
#include "test_files.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::macro;
using test::MacroRunner;
using test::slurp;
using test::Via;
namespace fs = std::filesystem;

namespace {

// Reads a little-endian 32-bit value at byte offset at. Each char goes through uint8_t first so
// that bytes of 128 and above do not sign-extend.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// Each result() call builds a new runner wired to the shared Qt clipboard and to a per-test
// directory, so bare file names in the macros resolve there.
class Clipboard : public testing::TestWithParam<Via> {
protected:
    void SetUp() override { dir = test::currentTestDir("clip_"); }
    std::string result(const std::string& source) {
        MacroRunner m(GetParam());
        m.interp().core().setClipboard(&clip);
        m.interp().setMacroDirectory(dir.string());
        return m.result(source);
    }

    QtMacroClipboard clip;
    fs::path dir;
};

INSTANTIATE_TEST_SUITE_P(Ways, Clipboard, testing::Values(Via::Memory, Via::File), test::viaName);

TEST_P(Clipboard, TextGoesThroughWindows1252) {
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8("Gr\u00fc\u00dfe \u20ac 5\r\nline \u4e00"));
    // Format 3 is text, and a result of 1 means success.
    EXPECT_EQ(result("SHOW(CLIPTOFILE(3, \"out.txt\")) END"), "1");
    // u-umlaut, sharp s and the euro sign are 1252 bytes; a character 1252 lacks becomes "?"
    EXPECT_EQ(slurp(dir / "out.txt"), "Gr\xfc\xdf"
                                      "e \x80 5\r\nline ?");

    // The macro names IN.TXT while the file is in.txt, and the read still succeeds. The bytes 0x93
    // and 0x94 reach the clipboard as curly quotes.
    std::ofstream(dir / "in.txt", std::ios::binary) << "caf\xe9 \x93quoted\x94\nend";
    EXPECT_EQ(result("SHOW(FILETOCLIP(3, \"IN.TXT\")) END"), "1");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "caf\u00e9 \u201cquoted\u201d\nend");
    // and back: the file comes out as it went in
    EXPECT_EQ(result("SHOW(CLIPTOFILE(3, \"back.txt\")) END"), "1");
    EXPECT_EQ(slurp(dir / "back.txt"), slurp(dir / "in.txt"));
}

TEST_P(Clipboard, PicturesAsBitmapFiles) {
    // Format 1 is a bitmap. Pixel i sits at column i % 3 and row i / 3 of the 3-by-2 picture, so
    // all six colours can be told apart.
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[6] = {qRgb(255, 0, 0), qRgb(0, 255, 0),     qRgb(0, 0, 255),
                             qRgb(1, 2, 3),   qRgb(250, 251, 252), qRgb(0, 0, 0)};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_EQ(result("SHOW(CLIPTOFILE(1, \"pic.bmp\")) END"), "1");
    const std::string bmp = slurp(dir / "pic.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The BMP header's file size field at offset 2 must equal the bytes written, and the reserved
    // field at offset 6 must be zero.
    EXPECT_EQ(le32(bmp, 2), bmp.size());
    EXPECT_EQ(le32(bmp, 6), 0u);
    const std::uint32_t header = le32(bmp, 14);
    EXPECT_GE(le32(bmp, 10), 14 + header); // after the header and any colour table
    QImage read;
    ASSERT_TRUE(read.load(QString::fromStdString((dir / "pic.bmp").string()), "BMP"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read.pixel(i % 3, i / 3) & 0xFFFFFF, colours[i] & 0xFFFFFF) << i;

    // Clearing first proves that the picture on the clipboard afterwards came from the file.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(result("SHOW(FILETOCLIP(1, \"pic.bmp\")) END"), "1");
    const QImage back = QGuiApplication::clipboard()->image();
    ASSERT_EQ(back.size(), image.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.pixel(i % 3, i / 3) & 0xFFFFFF, colours[i] & 0xFFFFFF) << i;
}

TEST_P(Clipboard, FailuresGiveZero) {
    QGuiApplication::clipboard()->clear();
    std::ofstream(dir / "big.txt", std::ios::binary) << std::string(70000, 'x');
    std::ofstream(dir / "bad.bmp", std::ios::binary) << "BMnot a bitmap";
    // Every call fails: copying from an empty clipboard, format 2 in both directions, an unknown
    // format 7, a missing file, a 70,000-byte text, and a file that starts with BM but is no
    // bitmap.
    EXPECT_EQ(result("SHOW(CLIPTOFILE(3, \"t.txt\")) SHOW(CLIPTOFILE(1, \"p.bmp\")) "
                     "SHOW(CLIPTOFILE(2, \"m.wmf\")) SHOW(FILETOCLIP(3, \"none.txt\")) "
                     "SHOW(FILETOCLIP(3, \"big.txt\")) SHOW(FILETOCLIP(1, \"bad.bmp\")) "
                     "SHOW(FILETOCLIP(2, \"big.txt\")) SHOW(FILETOCLIP(7, \"big.txt\")) END"),
              "0 0 0 0 0 0 0 0");
    // A failed copy leaves no file behind.
    EXPECT_FALSE(fs::exists(dir / "t.txt"));
    // without a clipboard (no window system) both fail
    MacroRunner m(GetParam());
    // This runner never has setClipboard called on it.
    m.interp().setMacroDirectory(dir.string());
    std::ofstream(dir / "in.txt") << "x";
    EXPECT_EQ(m.result("SHOW(FILETOCLIP(3, \"in.txt\")) SHOW(CLIPTOFILE(3, \"o.txt\")) END"),
              "0 0");
}

} // namespace
