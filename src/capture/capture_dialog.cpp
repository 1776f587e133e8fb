/*
 * Chooses the capture file in a dialog: init shows the capture directory and the starting name, OK
 * runs accept, and the dialog ends only when accept returns true and path_ holds the chosen file.
 */
#include "capture/capture_dialog.h"

#include "base/string_table.h"
#include "capture/buffer_to_file.h"

#include <algorithm>
#include <cctype>

namespace telvora::capture {

namespace {
constexpr int kNameEdit = 100;
constexpr int kDirText = 101;
constexpr std::size_t kMaxTyped = 78;
} // namespace

void CaptureFileProc::init(dialogs::DialogItems& items) {
    items.setText(kDirText, captureDir_.string());
    items.setText(kNameEdit, startName_);
    items.setFocus(kNameEdit);
}

void CaptureFileProc::command(dialogs::DialogItems& items, int id, dialogs::Notify) {
    if (id == dialogs::IdCancel) return items.end(dialogs::IdCancel);
    if (id == dialogs::IdOk && accept(items.text(kNameEdit))) items.end(dialogs::IdOk);
}

bool CaptureFileProc::accept(const std::string& typed) {
    // The text is cut to kMaxTyped characters, upper-cased and given '/' separators: "logs\today"
    // becomes "LOGS/TODAY", which counts as a typed path.
    std::string text = typed.substr(0, kMaxTyped);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::replace(text.begin(), text.end(), '\\', '/');
    // An empty text, or one that names only a directory, keeps the dialog open without a message.
    if (text.empty() || text.back() == '/') return false;
    // A typed path is the user's own choice; a bare name stays in the capture directory.
    path_ = text.find_first_of("/:") != std::string::npos ? std::filesystem::path(text)
                                                          : captureDir_ / text;
    std::error_code ec;
    // An existing file is taken as is; a missing one (or one whose check failed) must pass
    // createOnce.
    return std::filesystem::exists(path_, ec) || createOnce(host_, path_);
}

} // namespace telvora::capture
