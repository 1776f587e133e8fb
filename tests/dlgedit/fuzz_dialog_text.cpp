// libFuzzer target: any text through the dialog definition reader; whatever it reads must
// stay within the design's limits and read back the same after writing.
#include "dialogs/dialog_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace telvora::dialogs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DialogTextRead r = readDialogText(text);
    if (r.design.items.size() > kMaxItems || r.design.groupBoxes() > kMaxGroupBoxes) std::abort();
    if (r.errorAt > size || r.end > size) std::abort();
    if (r.ok()) {
        const DialogTextRead again = readDialogText(writeDialogText(r.design));
        if (!again.ok()) std::abort();
        auto expected = r.design;
        for (auto& it : expected.items)
            if (it.kind == ItemKind::ComboBox) it.cy = kComboHeight;
        if (!expected.frame.has(FrameCaption)) expected.frame.caption.clear();
        if (!(again.design == expected)) std::abort();
    }
    return 0;
}
