// CLIPTOFILE(mode, name$) and FILETOCLIP(mode, name$): the clipboard to and from a file.
// Mode 1 a bitmap file, 3 text in Windows-1252; mode 2 (a placeable metafile) has no
// clipboard format on Linux and fails. 1 done, 0 failed.
#include "macro/bmp_file.h"
#include "macro/clipboard.h"
#include "macro/core_builtins.h"
#include "macro/interpreter.h"
#include "macro/macro_paths.h"

#include "platform/atomic_file.h"
#include "platform/charset.h"

namespace telvora::macro {

namespace {

using R = StepResult;

constexpr int kModeBitmap = 1;
constexpr int kModeText = 3;
constexpr std::size_t kMaxText = 65535;       // the clipboard text must be under 64 KB
constexpr std::size_t kMaxBitmap = 64u << 20; // a bitmap file read onto the clipboard

bool clipToFile(MacroClipboard& clip, int mode, const std::string& path) {
    std::string data;
    if (mode == kModeText) {
        const auto text = clip.text();
        if (!text) return false;
        data = platform::utf8ToWindows1252(*text);
    } else if (mode == kModeBitmap) {
        const auto dib = clip.bitmap();
        const auto file = dib ? bmpFileFromDib(*dib) : std::nullopt;
        if (!file) return false;
        data.assign(file->begin(), file->end());
    } else {
        return false;
    }
    return bool(platform::replaceFile(path, data));
}

bool fileToClip(MacroClipboard& clip, int mode, const std::string& path) {
    if (mode == kModeText) {
        const auto file = platform::readFile(path, kMaxText);
        if (!file.data) return false;
        const std::string& bytes = *file.data;
        return clip.setText(platform::windows1252ToUtf8(bytes.substr(0, bytes.find('\0'))));
    }
    if (mode == kModeBitmap) {
        const auto file = platform::readFile(path, kMaxBitmap);
        if (!file.data) return false;
        const auto* p = reinterpret_cast<const std::uint8_t*>(file.data->data());
        const auto dib = dibFromBmpFile(std::span(p, file.data->size()));
        return dib && clip.setBitmap(*dib);
    }
    return false;
}

} // namespace

void registerClipboardBuiltins(Builtins& b, CoreBuiltins& core) {
    b.set(Op::ClipToFile, [&core](BuiltinCall& c) {
        const std::string path = macroDirPath(c.stringArg(1), core.interpreter().chainDirectory());
        MacroClipboard* clip = core.clipboard();
        c.setResult(clip && !path.empty() && clipToFile(*clip, c.intArg(0), path) ? 1 : 0);
        return R::Next;
    });
    b.set(Op::FileToClip, [&core](BuiltinCall& c) {
        const std::string path = macroDirPath(c.stringArg(1), core.interpreter().chainDirectory());
        MacroClipboard* clip = core.clipboard();
        c.setResult(clip && !path.empty() && fileToClip(*clip, c.intArg(0), path) ? 1 : 0);
        return R::Next;
    });
}

} // namespace telvora::macro
