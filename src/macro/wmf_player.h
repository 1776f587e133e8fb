// Placeable metafiles (.wmf with the 22-byte placeable header, key 9AC6CDD7h): the header
// reader and a player of the drawing records pictures of this kind use (window origin and
// extent, pens, brushes, lines, rectangles, ellipses, polygons, polylines). Every other
// record is skipped. Drawing goes through PictureCanvas, so the player has no window
// system; the Qt painter is in macro/ui/qt_picture_canvas.h.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace telvora::macro {

struct CanvasPoint {
    int x = 0, y = 0;
};

class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;
    // Colours are 0x00BBGGRR; "none" draws no outline or no fill.
    virtual void setPen(std::uint32_t colour, int width, bool none) = 0;
    virtual void setBrush(std::uint32_t colour, bool none) = 0;
    virtual void line(CanvasPoint from, CanvasPoint to) = 0;
    virtual void rectangle(CanvasPoint a, CanvasPoint b) = 0;
    virtual void ellipse(CanvasPoint a, CanvasPoint b) = 0;
    virtual void polygon(std::span<const CanvasPoint> points) = 0;
    virtual void polyline(std::span<const CanvasPoint> points) = 0;
};

struct WmfHeader {
    int left = 0, top = 0, right = 0, bottom = 0; // bounds in metafile units
    int unitsPerInch = 0;
    std::size_t recordsAt = 0;  // offset of the first record
    std::size_t recordsEnd = 0; // end of the records as the metafile header gives it
    int objects = 0;            // size of the object table
};

inline constexpr std::size_t kPlaceableHeader = 22;
inline constexpr int kMaxWmfObjects = 1024;

// Nothing when the key, the bounds or the units per inch are missing or zero, or when the
// metafile header says the file is longer than the bytes given.
std::optional<WmfHeader> readWmfHeader(std::span<const std::uint8_t> bytes);

// The picture's natural size in pixels at the display's pixels per inch.
struct PixelSize {
    int w = 0, h = 0;
};
PixelSize wmfNaturalSize(const WmfHeader& h, int dpiX, int dpiY);

// Plays the records into the rectangle (x, y, w, h) of the canvas. A record that runs past
// the records' end stops the picture there. Returns the number of records drawn.
int playWmf(std::span<const std::uint8_t> bytes, const WmfHeader& header, PictureCanvas& canvas,
            int x, int y, int w, int h);

} // namespace telvora::macro
