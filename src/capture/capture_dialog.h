// The CAPTURE dialog: which file capture writes to. The edit starts with the session's
// capture name, else the date-coded default; OK takes a typed path as given and a bare
// name inside the capture directory, and creates a missing file once as a test.
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"

#include <filesystem>
#include <string>

namespace telvora::capture {

class CaptureFileProc : public dialogs::DialogProcedure {
public:
    CaptureFileProc(std::filesystem::path captureDir, std::string startName, base::Host& host)
        : captureDir_(std::move(captureDir)), startName_(std::move(startName)), host_(host) {}
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;

    // After OK: the full path, and the part after its last separator (the session's
    // `captureFile`).
    const std::filesystem::path& path() const { return path_; }
    std::string name() const { return path_.filename().string(); }

private:
    bool accept(const std::string& typed);

    std::filesystem::path captureDir_;
    std::string startName_;
    base::Host& host_;
    std::filesystem::path path_;
};

} // namespace telvora::capture
