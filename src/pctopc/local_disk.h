// This computer's side of the file manager: directory lists by DOS pattern, file facts
// in DOS terms (size, packed date and time), and the files a copy reads and writes.
#pragma once
#include "pctopc/link.h"
#include "platform/dos_names.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telvora::pctopc {

struct LocalListing {
    std::vector<std::string> files;   // regular files matching the pattern, sorted
    std::vector<std::string> subdirs; // ".." first (below the root), then names, sorted
};

LocalListing listLocal(const std::string& dir, const std::string& pattern);

struct LocalFacts {
    std::uint64_t size = 0;
    platform::DosDateTime stamp;
};
std::optional<LocalFacts> localFacts(const std::string& path);
bool setLocalStamp(const std::string& path, platform::DosDateTime stamp);

// A local file read in order from an offset, in whole blocks.
class DiskSource final : public BlockSource {
public:
    DiskSource() = default;
    ~DiskSource() override;
    DiskSource(const DiskSource&) = delete;
    DiskSource& operator=(const DiskSource&) = delete;
    bool open(const std::string& path, std::uint64_t offset);
    std::optional<std::size_t> read(std::span<std::uint8_t> buf) override;

private:
    int fd_ = -1;
};

// A local file written in order: created (or cut) new, or continued at an offset.
class DiskSink final : public BlockSink {
public:
    DiskSink() = default;
    ~DiskSink() override;
    DiskSink(const DiskSink&) = delete;
    DiskSink& operator=(const DiskSink&) = delete;
    bool create(const std::string& path);
    bool openAt(const std::string& path, std::uint64_t offset);
    bool write(std::span<const std::uint8_t> data) override;
    bool close();

private:
    int fd_ = -1;
};

} // namespace telvora::pctopc
