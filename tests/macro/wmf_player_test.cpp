// The placeable metafile reader and player against a picture written out by hand: the
// records it draws, where they land, the records it skips, and the damaged files it refuses
// or cuts short without reading past them.
#include "macro/wmf_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telvora::macro;

namespace {

// Writes down every call, one line each.
class RecordingCanvas : public PictureCanvas {
public:
    std::vector<std::string> calls;
    void setPen(std::uint32_t c, int w, bool none) override {
        calls.push_back("pen " + std::to_string(c) + " " + std::to_string(w) +
                        (none ? " none" : ""));
    }
    void setBrush(std::uint32_t c, bool none) override {
        calls.push_back("brush " + std::to_string(c) + (none ? " none" : ""));
    }
    void line(CanvasPoint a, CanvasPoint b) override {
        calls.push_back("line " + pts(std::vector<CanvasPoint>{a, b}));
    }
    void rectangle(CanvasPoint a, CanvasPoint b) override {
        calls.push_back("rect " + pts(std::vector<CanvasPoint>{a, b}));
    }
    void ellipse(CanvasPoint a, CanvasPoint b) override {
        calls.push_back("ellipse " + pts(std::vector<CanvasPoint>{a, b}));
    }
    void polygon(std::span<const CanvasPoint> p) override { calls.push_back("polygon " + pts(p)); }
    void polyline(std::span<const CanvasPoint> p) override {
        calls.push_back("polyline " + pts(p));
    }

private:
    static std::string pts(std::span<const CanvasPoint> p) {
        std::string s;
        for (const CanvasPoint& c : p)
            s += (s.empty() ? "" : " ") + std::to_string(c.x) + "," + std::to_string(c.y);
        return s;
    }
};

// 100 x 50 units at 100 units per inch: a red pen two units wide, a rectangle, a line from
// corner to corner, a triangle, a record no picture of ours needs, the end.
std::vector<std::uint8_t> picture() {
    return {
        0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00,             // key, no handle
        0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x32, 0x00, // bounds 0, 0, 100, 50
        0x64, 0x00,                                     // 100 units per inch
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // reserved, checksum
        0x01, 0x00, 0x09, 0x00, 0x00, 0x03,             // on disk, 9-word header, version 3
        0x38, 0x00, 0x00, 0x00,                         // 56 words in all
        0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, // 2 objects, largest record 8
        0x08, 0x00, 0x00, 0x00, 0xFA, 0x02,             // CreatePenIndirect
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x04,
        0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00, // SelectObject 0
        0x07, 0x00, 0x00, 0x00, 0x1B, 0x04,       // Rectangle 10, 5, 90, 45
        0x2D, 0x00, 0x5A, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x05, 0x00, 0x00,
        0x00, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00,                   // MoveTo 0, 0
        0x05, 0x00, 0x00, 0x00, 0x13, 0x02, 0x32, 0x00, 0x64, 0x00, // LineTo 100, 50
        0x0A, 0x00, 0x00, 0x00, 0x24, 0x03, 0x03, 0x00,             // Polygon, 3 points
        0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x32, 0x00, 0x32,
        0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, // SetBkColor: skipped
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                               // end
    };
}

TEST(WmfPlayer, DrawsTheHandWrittenPictureIntoItsRectangle) {
    const auto bytes = picture();
    const auto header = readWmfHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->recordsEnd, bytes.size());
    const PixelSize natural = wmfNaturalSize(*header, 96, 96);
    EXPECT_EQ(natural.w, 96);
    EXPECT_EQ(natural.h, 48);
    RecordingCanvas canvas;
    EXPECT_EQ(playWmf(bytes, *header, canvas, 10, 20, 200, 100), 3);
    const std::vector<std::string> expected = {
        "pen 255 2", "rect 30,30 190,110", "line 10,20 210,120", "polygon 10,20 210,20 110,120"};
    EXPECT_EQ(canvas.calls, expected);
}

TEST(WmfPlayer, DamagedPicturesAreRefusedOrCutShort) {
    struct Row {
        const char* what;
        std::size_t at; // byte to change
        std::uint8_t value;
        std::size_t keep; // bytes kept (0: all)
        bool header;      // the header is accepted
        int drawn;        // records drawn when it is
    };
    const std::size_t lineTo = 22 + 18 + 16 + 8 + 14 + 10;
    const std::size_t polygon = lineTo + 10;
    for (const Row& r :
         {Row{"no key", 0, 0x00, 0, false, 0}, Row{"zero units per inch", 14, 0x00, 0, false, 0},
          Row{"no width", 10, 0x00, 0, false, 0},
          Row{"file shorter than its header says", 0, 0xD7, 100, false, 0},
          Row{"record runs past the file", lineTo, 0x50, 0, true, 1},
          Row{"record shorter than its own header", lineTo, 0x02, 0, true, 1},
          Row{"polygon counts more points than it holds", polygon + 6, 0xFF, 0, true, 3}}) {
        auto bytes = picture();
        bytes[r.at] = r.value;
        if (r.keep) bytes.resize(r.keep);
        const auto header = readWmfHeader(bytes);
        EXPECT_EQ(header.has_value(), r.header) << r.what;
        if (!header) continue;
        RecordingCanvas canvas;
        EXPECT_EQ(playWmf(bytes, *header, canvas, 0, 0, 100, 50), r.drawn) << r.what;
    }
}

} // namespace
