// Buffer to File: the BTOF dialog and the write. The name is taken as in the Receive
// dialogs (a typed directory part, else the download directory; ".TXT" added to a name
// without '.'); an existing file grows with "Append", else the user is asked to replace
// it. Every write is checked: a full disk shows 1502, never a silent short file.
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"

#include <filesystem>
#include <string>

namespace telvora::capture {

// Writes text to path (at its end with append, else replacing it). False with the
// message shown: 1500 when it cannot be opened, 1502 when a write fails.
bool writeTextFile(base::Host& host, const std::filesystem::path& path, const std::string& text,
                   bool append);

// Creates a missing file once as a test of the name; false with 1504 shown.
bool createOnce(base::Host& host, const std::filesystem::path& path);

class BufferToFileProc : public dialogs::DialogProcedure {
public:
    // text: what goes into the file (the screen buffer's lines).
    BufferToFileProc(std::filesystem::path downloadDir, std::string text, base::Host& host)
        : downloadDir_(std::move(downloadDir)), text_(std::move(text)), host_(host) {}
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;
    // After OK: the file written.
    const std::filesystem::path& path() const { return path_; }

private:
    bool accept(const std::string& typed, bool append);

    std::filesystem::path downloadDir_;
    std::string text_;
    base::Host& host_;
    std::filesystem::path path_;
};

} // namespace telvora::capture
