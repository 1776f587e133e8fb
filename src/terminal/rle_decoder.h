// Run-length pictures as the Vidtex terminal receives them between ESC G H (or ESC G M) and
// ESC G N: one-bit bitmaps of 256 x 192 (high resolution) or 128 x 96 (medium), built from
// printable bytes, each byte b a run of b - 32 pixels, runs alternating between background
// (left as they are) and foreground (set white), the first run of a picture background.
// Every coordinate and run is clipped to the bitmap: a stream that runs past the last row
// ends the picture instead of writing beyond it.
#pragma once
#include <cstdint>
#include <vector>

namespace telvora::terminal {

enum class PictureResolution : std::uint8_t { High, Medium };

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // one byte a pixel, row by row: 1 white, 0 black

    static Picture blank(PictureResolution r);
    bool pixel(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<std::size_t>(y * width + x)] != 0;
    }
};

class RleDecoder {
public:
    enum class Step : std::uint8_t {
        Continue,
        RowEnded,     // the cursor went on to a new row: time to show the picture again
        PictureEnded, // the bitmap is full; further bytes belong to no picture
    };

    // A new picture: graphics cursor (0, 0), the next run background.
    void start(int width, int height);
    Step feed(std::uint8_t b, Picture& picture);

    // The graphics cursor as the cursor escapes move it in graphics mode, kept inside the
    // bitmap.
    void moveBy(int dx, int dy) { moveTo(x_ + dx, y_ + dy); }
    void moveTo(int x, int y);
    int x() const { return x_; }
    int y() const { return y_; }
    bool nextRunBackground() const { return background_; }

private:
    void fill(Picture& picture, int from, int to) const; // [from, to) on row y_

    int x_ = 0;
    int y_ = 0;
    int width_ = 1;
    int height_ = 1;
    bool background_ = true;
};

} // namespace telvora::terminal
