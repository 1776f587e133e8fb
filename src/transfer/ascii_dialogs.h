// The dialogs of the plain-text commands: ASCIIRCV (the receive file and the program-wide
// receive options) and REPLAY (a file to play back or to send as ASCII).
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"
#include "transfer/ascii_receiver.h"
#include "transfer/ascii_sender.h"

#include <filesystem>
#include <string>

namespace telvora::session {
struct SessionRecord;
}

namespace telvora::transfer {

// The session's send pacing (the prompt in control notation, expanded here).
AsciiSendOptions asciiSendOptionsOf(const session::SessionRecord& r);

// ASCIIRCV: on OK the options are stored (even when the name is refused) and directory()
// and name() say where the text goes; the file has been created once as a test.
class AsciiReceiveProc : public dialogs::DialogProcedure {
public:
    AsciiReceiveProc(AsciiReceiveOptions& options, std::filesystem::path downloadDir,
                     base::Host& host)
        : options_(options), downloadDir_(std::move(downloadDir)), host_(host) {}
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;

    const std::filesystem::path& directory() const { return directory_; }
    const std::string& name() const { return name_; }

private:
    AsciiReceiveOptions& options_;
    std::filesystem::path downloadDir_;
    base::Host& host_;
    std::filesystem::path directory_;
    std::string name_;
};

// REPLAY: the files of a directory (all, or only "*.TXT" for Send ASCII) and its
// subdirectories. A typed directory or wildcard changes the listing; a typed or chosen
// file that cannot be read shows 1500 and ends the dialog as cancelled.
class ReplayFileProc : public dialogs::DialogProcedure {
public:
    enum class Mode : std::uint8_t { Playback, SendAscii };
    ReplayFileProc(Mode mode, std::filesystem::path directory, base::Host& host);
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;

    // The chosen file, after OK.
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& directory() const { return directory_; }
    const std::string& pattern() const { return pattern_; }

private:
    void list(dialogs::DialogItems& items);
    void enterDirectory(dialogs::DialogItems& items, const std::filesystem::path& to);
    void accept(dialogs::DialogItems& items, const std::string& name);
    void okPressed(dialogs::DialogItems& items);

    std::filesystem::path directory_;
    base::Host& host_;
    std::string pattern_; // "*.*" or "*.TXT"
    std::filesystem::path path_;
};

} // namespace telvora::transfer
