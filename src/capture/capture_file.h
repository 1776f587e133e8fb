// The capture file: filtered received bytes appended to a file, buffered in memory and
// written on each tick (or sooner when much is waiting). A failed write closes the file,
// reports "Not enough disk space" with the file name and turns capture off.
#pragma once
#include "base/message_ids.h"
#include "capture/capture_filter.h"
#include "terminal/hooks.h"

#include <functional>
#include <string>
#include <string_view>

namespace telvora::capture {

// The default capture name: the session file's base name with a date code as its
// extension, the month as one character (1-9, A-C) and the day as two digits: BBS.TSF on
// 12 December gives BBS.C12. Without a session name the base is "CAPTURE".
std::string defaultCaptureName(std::string_view sessionFileName, int month, int day);

class CaptureFile : public terminal::ByteObserver {
public:
    // A message for the user (1502 with the capture file name); capture has been turned off.
    using Failure = std::function<void(int messageId, std::string_view name)>;

    CaptureFile(const CaptureFlags& flags, Failure onFailure);
    ~CaptureFile() override;
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Opens path: at its end when append is set and it exists, else created empty.
    // False when it cannot be opened (the caller shows 1500); capture stays off.
    bool open(const std::string& path, bool append);
    // Writes what is buffered and closes. False when that last write failed (reported).
    bool close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Received (or played back, or locally echoed) bytes; ignored while closed.
    void observe(std::span<const std::uint8_t> bytes) override;
    // Raw bytes past the filter (Buffer to Capture).
    void writeUnfiltered(std::span<const std::uint8_t> bytes);
    // One 55 ms tick: the buffered bytes go to the file.
    void tick() { flush(); }
    // Writes what is buffered. False after a failed write (capture is then off).
    bool flush();

    CaptureFilter& filter() { return filter_; }

private:
    // Bytes held before a write is forced between ticks.
    static constexpr std::size_t kFlushAt = 64 * 1024;
    void fail();

    CaptureFilter filter_;
    Failure onFailure_;
    std::string pending_;
    std::string path_;
    int fd_ = -1;
};

} // namespace telvora::capture
