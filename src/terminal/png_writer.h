// A one-bit picture as a PNG file (the W3C PNG standard: greyscale, bit depth 1, no
// interlace), its image data in stored (uncompressed) deflate blocks of RFC 1950/1951, so
// the writer needs no compression library. Pictures are small (6 KB of rows at most).
#pragma once
#include "terminal/rle_decoder.h"

#include <string>

namespace telvora::terminal {

// The whole file: signature, IHDR, IDAT, IEND.
std::string encodePng(const Picture& picture);

// Writes encodePng(picture) to `path`; false when the file cannot be written.
bool writePng(const Picture& picture, const std::string& path);

} // namespace telvora::terminal
