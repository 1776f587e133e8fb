// libFuzzer target: any bytes as a bitmap file for FILETOCLIP(, and as a clipboard DIB for
// CLIPTOFILE(; what one side accepts, the other gives back alike.
#include "macro/bmp_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvora::macro;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto dib = dibFromBmpFile(bytes)) {
        const auto file = bmpFileFromDib(*dib);
        if (!file || dibFromBmpFile(*file) != dib) std::abort();
    }
    if (const auto file = bmpFileFromDib(bytes))
        if (dibFromBmpFile(*file) != std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
            std::abort();
    return 0;
}
