// A file on disk read or written through a large buffer (never a byte per call), with the
// few operations transfers need: size, time stamp, cut to a length.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace telvora::transfer {

// Bytes moved between the program and the disk per call.
inline constexpr std::size_t kDiskChunk = 64 * 1024;

class DiskFile {
public:
    enum class Mode { Read, CreateNew, Update, Replace };
    DiskFile() = default;
    ~DiskFile() { close(); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Read: an existing regular file. CreateNew: fails when the name exists (never follows
    // a link). Update: an existing regular file for writing at a chosen offset. Replace:
    // creates or truncates a file the user named.
    bool open(const std::filesystem::path& path, Mode mode);
    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // Reading: up to buf.size() bytes at offset; nothing on error, 0 at end of file.
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buf);
    // Writing: moves the write position (Update mode), then appends at it.
    bool seekTo(std::uint64_t offset);
    bool append(std::span<const std::uint8_t> data);
    std::uint64_t writePosition() const { return writePos_; }
    // Dates the file now and again whenever buffered data reaches the disk (every write
    // moves a file's date), so the file on disk carries this date however the program
    // ends: a crash leaves a partial file that a later offer recognises and resumes.
    void keepMtime(std::int64_t seconds);

    // Flushes and closes; false when buffered data could not be written.
    bool close();

private:
    bool flushDated();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::vector<char> buffer_;
    std::uint64_t writePos_ = 0;
    std::uint64_t readPos_ = 0; // where the stream stands for reading
    bool writeFailed_ = false;
    std::int64_t keptMtime_ = 0; // 0 = the date is left alone
    std::size_t unflushed_ = 0;  // bytes appended since the last flushDated
};

// Seconds since 1970 of a file's last change, or 0 when it cannot be read.
std::int64_t fileMtime(const std::filesystem::path& path);
// Sets the time stamp; false on failure.
bool setFileMtime(const std::filesystem::path& path, std::int64_t seconds);
// Cuts the file to length when it is longer.
bool cutFile(const std::filesystem::path& path, std::uint64_t length);

} // namespace telvora::transfer
