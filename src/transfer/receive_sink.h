// Where received files go. DownloadSink puts files named by the sender into the download
// directory under the naming rules (safe base name, backup, short name, numbered names)
// and offers ZModem's resume check; FixedFileSink writes the one file the user named
// (the XModem family). Both write through a large buffer.
#pragma once
#include "transfer/disk_file.h"
#include "transfer/engine_io.h"

#include <filesystem>

namespace telvora::transfer {

class DownloadSink : public FileSink {
public:
    // backup: keep an existing file of the same name and give the new one a '$' first
    // character (the "Backup" setting).
    DownloadSink(std::filesystem::path dir, bool backup) : dir_(std::move(dir)), backup_(backup) {}

    Opened open(const Request& req) override;
    bool write(std::span<const std::uint8_t> data) override { return file_.append(data); }
    std::uint64_t position() const override { return file_.writePosition(); }
    bool close(std::optional<std::uint64_t> cutTo, std::int64_t mtime) override;

private:
    Opened openByRules(const Request& req);
    bool createFresh(const std::filesystem::path& path);
    Opened checkExisting(const Request& req, const std::string& name);
    bool numberedFree(std::string& name) const;

    std::filesystem::path dir_;
    bool backup_;
    DiskFile file_;
};

class FixedFileSink : public FileSink {
public:
    explicit FixedFileSink(std::filesystem::path path) : path_(std::move(path)) {}
    Opened open(const Request& req) override;
    bool write(std::span<const std::uint8_t> data) override { return file_.append(data); }
    std::uint64_t position() const override { return file_.writePosition(); }
    bool close(std::optional<std::uint64_t> cutTo, std::int64_t mtime) override;

private:
    std::filesystem::path path_;
    DiskFile file_;
};

} // namespace telvora::transfer
