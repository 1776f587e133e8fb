// The files a host may name. Every name in a T/D or T/U packet comes from the line and is
// untrusted: a download continues (resumes) only a file of the safe base name inside the
// download directory, and an upload opens only a file the UploadDecision allows.
#pragma once
#include "transfer/disk_file.h"
#include "transfer/engine_io.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace telvora::transfer::bplus {

// Whether this side sends the file a host asked for by T/U. The answer may take a while
// (the user is asked without stopping the line): Asking means "ask again later".
class UploadDecision {
public:
    enum class Verdict : std::uint8_t { Allowed, Refused, Asking };
    struct Answer {
        Verdict verdict = Verdict::Refused;
        std::filesystem::path path; // what to open when Allowed, what is asked about else
    };
    virtual ~UploadDecision() = default;
    virtual Answer resolve(std::string_view hostName) = 0;
};

// Names are taken relative to the upload directory ('\' counts as '/'); a path that ends
// inside it is allowed, anything else only when confirm(resolved path) says yes. confirm
// answers nothing while the user has not decided yet.
class UploadDirectory : public UploadDecision {
public:
    using Confirm = std::function<std::optional<bool>(const std::filesystem::path&)>;
    UploadDirectory(std::filesystem::path dir, Confirm confirm)
        : dir_(std::move(dir)), confirm_(std::move(confirm)) {}
    Answer resolve(std::string_view hostName) override;

private:
    std::filesystem::path dir_;
    Confirm confirm_;
};

// What the engine asks of the disk besides the FileSink (downloads) it writes to.
class HostFiles {
public:
    enum class Upload : std::uint8_t { Opened, NotFound, Refused, Asking };
    virtual ~HostFiles() = default;

    // An existing file the download of hostName would continue: its length, and reads of
    // it from the start for the resume check. Nothing when there is none.
    virtual std::optional<std::uint64_t> openExisting(std::string_view hostName) = 0;
    virtual std::optional<std::size_t> readExisting(std::span<std::uint8_t> buf) = 0;

    // The file to send for a T/U, described in info (name without directory, size, date).
    // Asking: the user decides; the engine asks again on a later step.
    virtual Upload openUpload(std::string_view hostName, FileInfo& info) = 0;
    virtual std::optional<std::size_t> readUpload(std::uint64_t offset,
                                                  std::span<std::uint8_t> buf) = 0;
    virtual void closeAll() = 0;
};

// HostFiles on the disk: downloads in downloadDir under the same safe base name the
// download sink gives them; uploads through the decision.
class DiskHostFiles : public HostFiles {
public:
    DiskHostFiles(std::filesystem::path downloadDir, UploadDecision& uploads)
        : downloadDir_(std::move(downloadDir)), uploads_(uploads) {}

    std::optional<std::uint64_t> openExisting(std::string_view hostName) override;
    std::optional<std::size_t> readExisting(std::span<std::uint8_t> buf) override;
    Upload openUpload(std::string_view hostName, FileInfo& info) override;
    std::optional<std::size_t> readUpload(std::uint64_t offset,
                                          std::span<std::uint8_t> buf) override;
    void closeAll() override;

private:
    std::filesystem::path downloadDir_;
    UploadDecision& uploads_;
    DiskFile existing_;
    std::uint64_t existingPos_ = 0;
    DiskFile upload_;
};

} // namespace telvora::transfer::bplus
