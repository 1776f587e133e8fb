// The macro built-ins' clipboard over Qt's (QGuiApplication::clipboard()): text as UTF-8,
// pictures as device-independent bitmaps (a BMP file without its file header).
#pragma once
#include "macro/clipboard.h"

namespace telvora::macro {

class QtMacroClipboard : public MacroClipboard {
public:
    std::optional<std::string> text() override;
    bool setText(const std::string& utf8) override;
    std::optional<std::vector<std::uint8_t>> bitmap() override;
    bool setBitmap(const std::vector<std::uint8_t>& dib) override;
};

} // namespace telvora::macro
