// Buffered disk files for transfers (C stdio with a large buffer).
#include "transfer/disk_file.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace telvora::transfer {

namespace fs = std::filesystem;

bool DiskFile::open(const fs::path& path, Mode mode) {
    // Opening again first closes the current file, which flushes it.
    close();
    std::error_code ec;
    const auto st = fs::symlink_status(path, ec);
    switch (mode) {
    case Mode::Read:
        // Read uses status, which follows links, so a link to a regular file opens.
        if (!fs::is_regular_file(fs::status(path, ec))) return false;
        file_ = std::fopen(path.c_str(), "rb");
        break;
    case Mode::CreateNew:
        // A dangling link also blocks creation. The "x" mode makes fopen itself fail if the name
        // has appeared since the check.
        if (fs::exists(st) || fs::is_symlink(st)) return false;
        file_ = std::fopen(path.c_str(), "wbx"); // O_EXCL: no file or link may be there
        break;
    case Mode::Update:
        // symlink_status does not follow links, so a link fails here even when it points to a
        // regular file.
        if (!fs::is_regular_file(st)) // a link is not followed
            return false;
        file_ = std::fopen(path.c_str(), "r+b");
        break;
    // Replace makes no check: it follows links and truncates.
    case Mode::Replace: file_ = std::fopen(path.c_str(), "wb"); break;
    }
    if (!file_) return false;
    // setvbuf comes before any I/O on the stream. The buffer is a member, so it lives as long as
    // the stream.
    buffer_.resize(kDiskChunk);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    path_ = path;
    writePos_ = 0;
    readPos_ = 0;
    writeFailed_ = false;
    // Each open clears any kept date and resets the positions.
    keptMtime_ = 0;
    unflushed_ = 0;
    return true;
}

void DiskFile::keepMtime(std::int64_t seconds) {
    keptMtime_ = seconds;
    // A value of 0 or below leaves the date alone.
    if (file_ && seconds > 0) flushDated();
}

// Flushes the buffer and, when a date is kept, puts it back on the file.
bool DiskFile::flushDated() {
    const bool flushed = std::fflush(file_) == 0;
    unflushed_ = 0;
    if (keptMtime_ > 0) {
        // UTIME_OMIT keeps the access time; only the modification time is set. A failing futimens
        // does not change the result, which reports the flush alone.
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(keptMtime_), 0}};
        ::futimens(fileno(file_), times);
    }
    return flushed;
}

std::optional<std::size_t> DiskFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buf) {
    if (!file_) return std::nullopt;
    // A seek happens only when offset differs from where the last read ended, so sequential reads
    // skip it.
    if (offset != readPos_) {
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return std::nullopt;
        readPos_ = offset;
    }
    const std::size_t n = std::fread(buf.data(), 1, buf.size(), file_);
    // A short read without a stream error is end of file and returns the count read.
    if (n < buf.size() && std::ferror(file_)) return std::nullopt;
    readPos_ += n;
    return n;
}

bool DiskFile::seekTo(std::uint64_t offset) {
    // Buffered writes are flushed (and re-dated) before the seek so they land at their own
    // offsets.
    if (!file_ || !flushDated() || fseeko(file_, static_cast<off_t>(offset), SEEK_SET))
        return false;
    writePos_ = offset;
    return true;
}

bool DiskFile::append(std::span<const std::uint8_t> data) {
    if (!file_ || writeFailed_) return false;
    // The write position advances by the bytes actually written. A short write sets writeFailed_,
    // and every later append then refuses.
    const std::size_t n = std::fwrite(data.data(), 1, data.size(), file_);
    writePos_ += n;
    writeFailed_ = n != data.size();
    // Once a buffer's worth has come, the library has written some of it: date it again.
    unflushed_ += n;
    // With kDiskChunk at 64 KiB, every 64 KiB appended triggers a flush and a fresh date. A failed
    // flush counts as a failed write.
    if (keptMtime_ > 0 && unflushed_ >= kDiskChunk && !flushDated()) writeFailed_ = true;
    return !writeFailed_;
}

bool DiskFile::close() {
    if (!file_) return true;
    // The stream is closed even when the flush fails. The result is also false when any earlier
    // append failed.
    const bool flushed = flushDated();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed && !writeFailed_;
}

std::int64_t fileMtime(const fs::path& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    // An error gives 0, the same value as a date at the start of 1970.
    if (ec) return 0;
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

bool setFileMtime(const fs::path& path, std::int64_t seconds) {
    const std::chrono::sys_seconds sys{std::chrono::seconds(seconds)};
    std::error_code ec;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(sys), ec);
    return !ec;
}

bool cutFile(const fs::path& path, std::uint64_t length) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return false;
    // The file is never lengthened: one already at or below length is left as it is.
    if (size > length) fs::resize_file(path, length, ec);
    return !ec;
}

} // namespace telvora::transfer
