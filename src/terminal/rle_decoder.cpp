// The run decoder. A run never reaches past the next row: runs are at most 95 pixels and
// rows at least 128, so one wrap per run is all there is.
#include "terminal/rle_decoder.h"

#include <algorithm>
#include <cstring>

namespace telvora::terminal {

Picture Picture::blank(PictureResolution r) {
    Picture p;
    p.width = r == PictureResolution::High ? 256 : 128;
    p.height = r == PictureResolution::High ? 192 : 96;
    p.pixels.assign(static_cast<std::size_t>(p.width * p.height), 0);
    return p;
}

void RleDecoder::start(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    x_ = y_ = 0;
    background_ = true;
}

void RleDecoder::moveTo(int x, int y) {
    x_ = std::clamp(x, 0, width_ - 1);
    y_ = std::clamp(y, 0, height_ - 1);
}

void RleDecoder::fill(Picture& picture, int from, int to) const {
    if (y_ < 0 || y_ >= picture.height) return;
    from = std::clamp(from, 0, picture.width);
    to = std::clamp(to, from, picture.width);
    std::memset(&picture.pixels[static_cast<std::size_t>(y_ * picture.width + from)], 1,
                static_cast<std::size_t>(to - from));
}

RleDecoder::Step RleDecoder::feed(std::uint8_t b, Picture& picture) {
    if (b < 32) return Step::Continue; // controls inside a picture carry nothing
    if (y_ >= height_) return Step::PictureEnded;
    int end = x_ + (b & 0x7F) - 32;
    bool drawn = !background_;
    background_ = !background_;
    if (drawn) fill(picture, x_, end);
    if (end < width_) {
        x_ = end;
        return Step::Continue;
    }
    y_ += end / width_;
    x_ = end % width_;
    if (y_ >= height_) return Step::PictureEnded;
    if (drawn) fill(picture, 0, x_);
    return Step::RowEnded;
}

} // namespace telvora::terminal
