/*
 * Builds the date-coded default capture name and runs the capture file. CaptureFile buffers
 * filtered or raw bytes in pending_ and writes them in flush, which runs on each tick, once
 * kFlushAt bytes wait, and on close or destruction. open must come first: observe and
 * writeUnfiltered ignore bytes while fd_ is negative. A failed write goes through fail, which
 * closes the file, drops the buffer and reports DiskFull through onFailure_.
 */
#include "capture/capture_file.h"
#include "base/message_ids.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace telvora::capture {

std::string defaultCaptureName(std::string_view sessionFileName, int month, int day) {
    std::string_view base = sessionFileName;
    // Only the part after the last '/', '\' or ':' is kept.
    if (const auto slash = base.find_last_of("/\\:"); slash != std::string_view::npos) {
        base.remove_prefix(slash + 1);
    }
    // The base ends at its first dot, so "MY.OLD.TSF" gives "MY".
    if (const auto dot = base.find('.'); dot != std::string_view::npos) base = base.substr(0, dot);
    if (base.empty()) base = "CAPTURE";
    // Out-of-range dates are clamped: month 0 becomes 1, day 40 becomes 31.
    const int m = month < 1 ? 1 : month > 12 ? 12 : month;
    const int d = day < 1 ? 1 : day > 31 ? 31 : day;
    // At most eight base characters: "C:\BBS\MYBOARD1X.TSF" in March on day 7 gives
    // "MYBOARD1.307".
    std::string name(base.substr(0, 8));
    name.push_back('.');
    name.push_back("123456789ABC"[m - 1]);
    name.push_back(static_cast<char>('0' + d / 10));
    name.push_back(static_cast<char>('0' + d % 10));
    return name;
}

CaptureFile::CaptureFile(const CaptureFlags& flags, Failure onFailure)
    : filter_(flags), onFailure_(std::move(onFailure)) {}

CaptureFile::~CaptureFile() {
    if (fd_ >= 0) {
        // flush may call fail, which closes the file and sets fd_ to -1, so fd_ is checked again.
        flush();
        if (fd_ >= 0) ::close(fd_);
    }
}

bool CaptureFile::open(const std::string& path, bool append) {
    // Reopening first closes the current file, writing what it still buffers.
    if (fd_ >= 0) close();
    const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), mode, 0644);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = path;
    pending_.clear();
    // The new file starts with the filter outside any sequence.
    filter_.setInSequence(false);
    return true;
}

bool CaptureFile::close() {
    if (fd_ < 0) return true;
    const bool ok = flush();
    // A failed flush has already closed the file through fail.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return ok;
}

void CaptureFile::observe(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return;
    filter_.filter(bytes, pending_);
    // Between ticks a write is forced only once kFlushAt bytes are waiting.
    if (pending_.size() >= kFlushAt) flush();
}

void CaptureFile::writeUnfiltered(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return;
    pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (pending_.size() >= kFlushAt) flush();
}

bool CaptureFile::flush() {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
    return true;
}

void CaptureFile::fail() {
    ::close(fd_);
    fd_ = -1;
    pending_.clear();
    // The reported name is the part after the last '/', or the whole path without one.
    const auto slash = path_.find_last_of('/');
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    if (onFailure_) onFailure_(base::msg::DiskFull, name);
}

} // namespace telvora::capture
