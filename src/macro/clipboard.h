// What CLIPTOFILE( and FILETOCLIP( ask of the window system's clipboard. The main window
// gives a Qt one (macro/ui/qt_clipboard.h); tests may give their own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telvora::macro {

class MacroClipboard {
public:
    virtual ~MacroClipboard() = default;
    // The clipboard's text in UTF-8; nothing when it holds none.
    virtual std::optional<std::string> text() = 0;
    // Empties the clipboard and puts the text on it.
    virtual bool setText(const std::string& utf8) = 0;
    // The clipboard's picture as a device-independent bitmap: the bitmap information
    // header, the colour table and the bits, as a bitmap file holds them after its
    // 14-byte file header. Nothing when it holds no picture.
    virtual std::optional<std::vector<std::uint8_t>> bitmap() = 0;
    virtual bool setBitmap(const std::vector<std::uint8_t>& dib) = 0;
};

} // namespace telvora::macro
