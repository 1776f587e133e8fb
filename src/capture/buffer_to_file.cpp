/*
 * Writes the screen-buffer text to a file chosen in a dialog. init fills the dialog; command
 * passes OK to accept, which builds the path from the typed name, asks before replacing an
 * existing file, test-creates a missing one with createOnce and writes it with writeTextFile. Only
 * a true result from accept ends the dialog with OK. writeAll repeats write calls until every byte
 * has gone.
 */
#include "capture/buffer_to_file.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "capture/capture_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace telvora::capture {

namespace fs = std::filesystem;

namespace {
constexpr int kAppendCheck = 106;
constexpr int kDirText = 110;
constexpr int kNameEdit = 111;
constexpr std::size_t kMaxTyped = 78;

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; a zero or failed write ends the loop as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

bool writeTextFile(base::Host& host, const fs::path& path, const std::string& text, bool append) {
    // O_APPEND adds at the end; otherwise O_TRUNC empties an existing file first.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        host.messageBox(base::BoxKind::Ok, base::msg::CannotOpenFile,
                        base::composeMessage(base::msg::CannotOpenFile, path.string()));
        return false;
    }
    const bool wrote = writeAll(fd, text);
    // The close result is checked too, so an error reported only at close still shows DiskFull.
    const bool closed = ::close(fd) == 0;
    if (!wrote || !closed) {
        host.messageBox(base::BoxKind::Ok, base::msg::DiskFull,
                        base::composeMessage(base::msg::DiskFull, path.filename().string()));
        return false;
    }
    return true;
}

bool createOnce(base::Host& host, const fs::path& path) {
    // O_EXCL makes this fail on an existing file, so accept calls it only for a file that does not
    // exist.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        host.messageBox(base::BoxKind::Ok, base::msg::CannotCreateFile,
                        base::composeMessage(base::msg::CannotCreateFile, path.string()));
        return false;
    }
    ::close(fd);
    return true;
}

void BufferToFileProc::init(dialogs::DialogItems& items) {
    items.setText(kDirText, downloadDir_.string());
    items.setText(kNameEdit, "");
    // Append starts checked, so an existing file is extended unless the user unchecks it.
    items.setChecked(kAppendCheck, true);
    items.setFocus(kNameEdit);
}

void BufferToFileProc::command(dialogs::DialogItems& items, int id, dialogs::Notify) {
    if (id == dialogs::IdCancel) return items.end(dialogs::IdCancel);
    if (id != dialogs::IdOk) return;
    // A false accept leaves the dialog open for another try.
    if (accept(items.text(kNameEdit), items.checked(kAppendCheck))) items.end(dialogs::IdOk);
}

bool BufferToFileProc::accept(const std::string& typed, bool append) {
    // The name is cut to kMaxTyped characters and upper-cased before it is split.
    std::string text = typed.substr(0, kMaxTyped);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The separator stays in the directory part: "a:/dl/notes" becomes dir "A:/DL/" and name
    // "NOTES", which gets ".TXT".
    const auto cut = text.find_last_of("/\\\\:");
    const fs::path dir =
        cut == std::string::npos ? downloadDir_ : fs::path(text.substr(0, cut + 1));
    std::string name = cut == std::string::npos ? text : text.substr(cut + 1);
    // Nothing typed, or a name ending in a separator, keeps the dialog open without a message.
    if (name.empty()) return false;
    if (name.find('.') == std::string::npos) name += ".TXT";
    path_ = dir / name;
    std::error_code ec;
    // An error from exists counts as missing, so createOnce then tests the name.
    const bool exists = fs::exists(path_, ec);
    if (exists && !append &&
        host_.messageBox(base::BoxKind::YesNo, base::msg::ReplaceFile,
                         base::composeMessage(base::msg::ReplaceFile, path_.string())) !=
            base::Button::Yes)
        return false; // No keeps the dialog
    // A new name is created first so that a bad name shows CannotCreateFile before anything is
    // written.
    if (!exists && !createOnce(host_, path_)) return false;
    // A failed write has shown its message; the dialog ends either way.
    writeTextFile(host_, path_, text_, exists && append);
    return true;
}

} // namespace telvora::capture
