// The files of a send list, opened one after another from the transfer directory and read
// through a large buffer at any offset (ZModem repositions).
#pragma once
#include "transfer/disk_file.h"
#include "transfer/engine_io.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telvora::transfer {

class FileListSource : public FileSource {
public:
    // names are relative to dir (or absolute); the receiver is told only the last
    // component of each.
    FileListSource(std::filesystem::path dir, std::vector<std::string> names)
        : dir_(std::move(dir)), names_(std::move(names)) {}

    Open openNext(FileInfo& info) override;
    std::optional<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> buf) override;
    void close() override { file_.close(); }

    // The full path of the file last opened (for messages).
    const std::filesystem::path& currentPath() const { return current_; }

private:
    std::filesystem::path dir_;
    std::vector<std::string> names_;
    std::size_t next_ = 0;
    std::filesystem::path current_;
    DiskFile file_;
};

} // namespace telvora::transfer
