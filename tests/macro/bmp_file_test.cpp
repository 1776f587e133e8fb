// The bitmap file header against bytes written out by hand.
#include "macro/bmp_file.h"

#include <gtest/gtest.h>

using namespace telvora::macro;

namespace {

// A 40-byte information header: width 1, height 1, one plane, bitCount, no compression,
// image size 4, resolution 0, colours used.
std::vector<std::uint8_t> infoHeader(std::uint8_t bitCount, std::uint8_t coloursUsed) {
    return {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1,           0, bitCount, 0, 0, 0, 0, 0,
            4,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, coloursUsed, 0, 0,        0, 0, 0, 0, 0};
}

TEST(BmpFile, HeaderBeforeATrueColourBitmap) {
    std::vector<std::uint8_t> dib = infoHeader(24, 0);
    dib.insert(dib.end(), {0x11, 0x22, 0x33, 0x00}); // one pixel, row padded to 4 bytes
    const auto file = bmpFileFromDib(dib);
    ASSERT_TRUE(file);
    const std::vector<std::uint8_t> header = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(file->begin(), file->begin() + 14), header);
    EXPECT_EQ(std::vector<std::uint8_t>(file->begin() + 14, file->end()), dib);
    EXPECT_EQ(dibFromBmpFile(*file), dib);
}

TEST(BmpFile, TheColourTableAndMasksComeBeforeTheBits) {
    std::vector<std::uint8_t> dib = infoHeader(1, 0); // two colours of 4 bytes
    dib.insert(dib.end(), {0, 0, 0, 0, 255, 255, 255, 0, 0x80, 0, 0, 0});
    EXPECT_EQ((*bmpFileFromDib(dib))[10], 14 + 40 + 8);
    std::vector<std::uint8_t> used = infoHeader(8, 3); // three colours used of 256
    used.insert(used.end(), 12 + 4, 0);
    EXPECT_EQ((*bmpFileFromDib(used))[10], 14 + 40 + 12);
    std::vector<std::uint8_t> fields = infoHeader(16, 0);
    fields[16] = 3; // bit fields: three 4-byte masks
    fields.insert(fields.end(), 12 + 4, 0);
    EXPECT_EQ((*bmpFileFromDib(fields))[10], 14 + 40 + 12);
}

TEST(BmpFile, MalformedInputIsRefused) {
    EXPECT_FALSE(bmpFileFromDib(std::vector<std::uint8_t>{40, 0, 0}));
    EXPECT_FALSE(bmpFileFromDib(infoHeader(8, 0))); // colour table missing
    std::vector<std::uint8_t> huge = infoHeader(8, 0);
    huge[32] = 0xFF;
    huge[35] = 0x7F; // colours used far beyond the data
    EXPECT_FALSE(bmpFileFromDib(huge));
    EXPECT_FALSE(dibFromBmpFile(std::vector<std::uint8_t>{'B', 'M', 0}));
    std::vector<std::uint8_t> file = *bmpFileFromDib([] {
        auto d = infoHeader(24, 0);
        d.insert(d.end(), 4, 0);
        return d;
    }());
    file[10] = 200; // bits past the end of the file
    EXPECT_FALSE(dibFromBmpFile(file));
    file[0] = 'X';
    file[10] = 54;
    EXPECT_FALSE(dibFromBmpFile(file));
}

// A gap between the colour table and the bits (an offset past the table) is closed up.
TEST(BmpFile, BitsAreTakenFromTheOffsetTheHeaderGives) {
    std::vector<std::uint8_t> file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0};
    const auto info = infoHeader(24, 0);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), {9, 9, 9, 9, 0xAA, 0xBB, 0xCC, 0});
    auto dib = info;
    dib.insert(dib.end(), {0xAA, 0xBB, 0xCC, 0});
    EXPECT_EQ(dibFromBmpFile(file), dib);
}

} // namespace
