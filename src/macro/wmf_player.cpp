/*
 * Reads a placeable Windows metafile header and replays its drawing records onto an abstract
 * canvas. readWmfHeader checks the 22-byte placeable header and the 18-byte metafile header after
 * it, and returns where the records start and end and how large the object table is. playWmf walks
 * the records, each laid out as a word count, a function and parameters. While it does so it keeps
 * a Mapping from metafile to target coordinates, a table of pens and brushes, and a current
 * position for LineTo. Each drawing record becomes one PictureCanvas call, and the return value
 * counts them.
 */
#include "macro/wmf_player.h"

#include <algorithm>
#include <vector>

namespace telvora::macro {
namespace {

// The placeable header key, read little-endian from the first four bytes.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kMetaHeaderBytes = 18;

// Little-endian 16-bit read; the caller must have checked that at + 1 is in range.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
std::int16_t s16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::int16_t(u16(b, at));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return u16(b, at) | (std::uint32_t(u16(b, at + 2)) << 16);
}

enum Record : std::uint16_t {
    EndOfFile = 0x0000,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    CreatePen = 0x02FA,
    CreateBrush = 0x02FC,
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
    MoveTo = 0x0214,
    LineTo = 0x0213,
    Rectangle = 0x041B,
    Ellipse = 0x0418,
    Polygon = 0x0324,
    Polyline = 0x0325,
};

struct GdiObject {
    enum Kind { Free, Pen, Brush, Other } kind = Free;
    std::uint32_t colour = 0;
    int width = 0;
    bool none = false;
};

// Maps metafile coordinates onto the target rectangle by the window origin and extent.
class Mapping {
public:
    // The initial origin is the header's left and top and the extent is its width and height, so a
    // picture with no SetWindow records fills the target rectangle.
    Mapping(const WmfHeader& h, int x, int y, int w, int h2)
        : orgX_(h.left), orgY_(h.top), extX_(h.right - h.left), extY_(h.bottom - h.top), x_(x),
          y_(y), w_(w), h_(h2) {}
    void setOrigin(int x, int y) { orgX_ = x, orgY_ = y; }
    void setExtent(int x, int y) {
        // A zero extent is ignored, which keeps the divisions in map from dividing by zero.
        if (x != 0) extX_ = x;
        if (y != 0) extY_ = y;
    }
    CanvasPoint map(int lx, int ly) const {
        // Example: origin 0, extent 1000, target x 10 and width 200 map lx 500 to 10 +
        // 500*200/1000 = 110; the 64-bit product cannot overflow before the division.
        return {x_ + int((long long)(lx - orgX_) * w_ / extX_),
                y_ + int((long long)(ly - orgY_) * h_ / extY_)};
    }

private:
    int orgX_, orgY_, extX_, extY_, x_, y_, w_, h_;
};

} // namespace

std::optional<WmfHeader> readWmfHeader(std::span<const std::uint8_t> b) {
    if (b.size() < kPlaceableHeader + kMetaHeaderBytes || u32(b, 0) != kPlaceableKey)
        return std::nullopt;
    WmfHeader h;
    // Bounds are signed words at offsets 6 to 12 and units per inch is at 14; bytes 4 and 5 are
    // not read.
    h.left = s16(b, 6), h.top = s16(b, 8), h.right = s16(b, 10), h.bottom = s16(b, 12);
    h.unitsPerInch = u16(b, 14);
    // A picture without units per inch or without an area has no size to show it at.
    if (h.unitsPerInch == 0 || h.right == h.left || h.bottom == h.top) return std::nullopt;
    const std::size_t meta = kPlaceableHeader;
    // The metafile header size is counted in 16-bit words, so it is doubled to get bytes; fewer
    // than 9 words is refused below.
    const std::size_t headerWords = u16(b, meta + 2);
    // The metafile's whole length in words, counted from the end of the placeable header; doubling
    // it in 64 bits cannot wrap.
    const std::uint64_t totalWords = u32(b, meta + 6);
    h.objects = u16(b, meta + 10);
    if (headerWords * 2 < kMetaHeaderBytes || h.objects > kMaxWmfObjects) return std::nullopt;
    h.recordsAt = meta + headerWords * 2;
    const std::uint64_t end = meta + totalWords * 2;
    // The records must lie inside the given bytes and must not start after they end.
    if (end > b.size() || h.recordsAt > end) return std::nullopt; // a truncated file
    h.recordsEnd = std::size_t(end);
    return h;
}

PixelSize wmfNaturalSize(const WmfHeader& h, int dpiX, int dpiY) {
    // Example: bounds 0..1440 at 1440 units per inch on a 96 dpi display give 96 pixels; abs
    // allows bounds given in reverse order.
    return {int((long long)std::abs(h.right - h.left) * dpiX / h.unitsPerInch),
            int((long long)std::abs(h.bottom - h.top) * dpiY / h.unitsPerInch)};
}

int playWmf(std::span<const std::uint8_t> b, const WmfHeader& header, PictureCanvas& canvas, int x,
            int y, int w, int h) {
    Mapping map(header, x, y, w, h);
    // One slot for each object the header announced, all Free at first; a creation made when no
    // slot is free is dropped.
    std::vector<GdiObject> objects(std::size_t(header.objects));
    CanvasPoint pos = map.map(0, 0);
    std::vector<CanvasPoint> points;
    int drawn = 0;
    std::size_t at = header.recordsAt;
    // Clamped again so a header paired with a shorter byte span cannot read past it.
    const std::size_t end = std::min(header.recordsEnd, b.size());
    while (at + 6 <= end) {
        const std::uint64_t words = u32(b, at);
        const std::uint16_t function = u16(b, at + 4);
        // A record holds at least 3 words (its size and function); one that claims fewer, or runs
        // past the end, stops playback instead of being skipped.
        if (words < 3 || at + words * 2 > end) break; // runs past the file: stop here
        const std::size_t p = at + 6;
        const std::size_t params = std::size_t(words * 2 - 6);
        // Parameters are signed words counted from just after the function; each case checks n
        // before reading any of them.
        auto param = [&](std::size_t i) { return s16(b, p + 2 * i); };
        const std::size_t n = params / 2; // parameter words
        if (function == EndOfFile) break;
        switch (function) {
        case SetWindowOrg:
            // Parameters come y first, so param(1) is x and param(0) is y.
            if (n >= 2) map.setOrigin(param(1), param(0));
            break;
        case SetWindowExt:
            if (n >= 2) map.setExtent(param(1), param(0));
            break;
        case CreatePen:
        case CreateBrush: {
            GdiObject o;
            if (function == CreatePen && n >= 5) {
                // Pen: param(0) is the style, where 5 means no outline; param(1) is the width,
                // raised to at least 1; the colour is the 32-bit value in parameter words 3 and 4.
                o = {GdiObject::Pen, u32(b, p + 6), std::max<int>(1, param(1)), param(0) == 5};
            } else if (function == CreateBrush && n >= 3) {
                // Brush: param(0) is the style, where 1 means no fill; the colour is in parameter
                // words 1 and 2.
                o = {GdiObject::Brush, u32(b, p + 2), 0, param(0) == 1};
            } else {
                // A creation record that is too short still takes a slot, so the file's later
                // object indices stay aligned with the table.
                o.kind = GdiObject::Other;
            }
            // the object goes into the first free slot of the table
            auto slot = std::find_if(objects.begin(), objects.end(),
                                     [](const GdiObject& g) { return g.kind == GdiObject::Free; });
            if (slot != objects.end()) *slot = o;
            break;
        }
        case SelectObject:
            // The index is read as unsigned, so a negative word cannot index below zero; an index
            // past the table is ignored.
            if (n >= 1 && std::size_t(std::uint16_t(param(0))) < objects.size()) {
                const GdiObject& o = objects[std::uint16_t(param(0))];
                if (o.kind == GdiObject::Pen) canvas.setPen(o.colour, o.width, o.none);
                if (o.kind == GdiObject::Brush) canvas.setBrush(o.colour, o.none);
            }
            break;
        case DeleteObject:
            if (n >= 1 && std::size_t(std::uint16_t(param(0))) < objects.size())
                objects[std::uint16_t(param(0))] = {};
            break;
        case MoveTo:
            if (n >= 2) pos = map.map(param(1), param(0));
            break;
        case LineTo:
            if (n >= 2) {
                const CanvasPoint to = map.map(param(1), param(0));
                canvas.line(pos, to);
                pos = to;
                ++drawn;
            }
            break;
        case Rectangle:
        case Ellipse:
            if (n >= 4) {
                // Parameters run in reverse, so a is built from words 3 and 2 (x, y) and c from
                // words 1 and 0.
                const CanvasPoint a = map.map(param(3), param(2)), c = map.map(param(1), param(0));
                function == Rectangle ? canvas.rectangle(a, c) : canvas.ellipse(a, c);
                ++drawn;
            }
            break;
        case Polygon:
        case Polyline: {
            if (n < 1) break;
            // The point count is capped by the pairs the record actually holds: with n = 7, at
            // most 3 points are read.
            const std::size_t count = std::min<std::size_t>(std::uint16_t(param(0)), (n - 1) / 2);
            points.clear();
            for (std::size_t i = 0; i < count; ++i)
                points.push_back(map.map(param(1 + 2 * i), param(2 + 2 * i)));
            function == Polygon ? canvas.polygon(points) : canvas.polyline(points);
            ++drawn;
            break;
        }
        default: break; // records pictures of this kind do not need
        }
        // Advances by the record's own size, so records of unknown kinds are skipped whole.
        at += std::size_t(words * 2);
    }
    return drawn;
}

} // namespace telvora::macro
