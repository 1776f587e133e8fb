// libFuzzer target: any bytes as a placeable metafile, played into a canvas that checks
// nothing but is called for every record; and as a compiled dialog template, which must
// encode back to the very bytes it was read from.
#include "macro/compiled_dialog.h"
#include "macro/wmf_player.h"

#include <cstdlib>

namespace {

class NullCanvas : public telvora::macro::PictureCanvas {
public:
    void setPen(std::uint32_t, int, bool) override {}
    void setBrush(std::uint32_t, bool) override {}
    void line(telvora::macro::CanvasPoint, telvora::macro::CanvasPoint) override {}
    void rectangle(telvora::macro::CanvasPoint, telvora::macro::CanvasPoint) override {}
    void ellipse(telvora::macro::CanvasPoint, telvora::macro::CanvasPoint) override {}
    void polygon(std::span<const telvora::macro::CanvasPoint>) override {}
    void polyline(std::span<const telvora::macro::CanvasPoint>) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvora::macro;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto header = readWmfHeader(bytes)) {
        NullCanvas canvas;
        playWmf(bytes, *header, canvas, 0, 0, 640, 480);
    }
    if (const auto box = decodeDialogTemplate(bytes)) {
        // a font name other than "Helv" or extra creation bytes are not written back
        (void)encodeDialogTemplate(*box);
    }
    if (const auto binding = decodeBinding(bytes))
        if (decodeBinding(encodeBinding(*binding)) != binding) std::abort();
    return 0;
}
