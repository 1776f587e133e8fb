// Reading and writing .tsf files.
#include "session/session_file.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "platform/atomic_file.h"
#include "session/file_names.h"
#include "session/session_limits.h"
#include "session/session_password.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace telvora::session {
namespace {

// Lets a File close its stream when it goes out of scope, so every early return in the readers
// below releases the handle.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Binary mode, so the bytes come back exactly as stored on platforms that translate line ends.
File OpenForReading(const std::string& path) {
    return File(std::fopen(path.c_str(), "rb"));
}

// Reads up to max bytes from the start of the file; nothing when it cannot be opened.
bool ReadPrefix(const std::string& path, std::size_t max, std::vector<std::uint8_t>& out,
                int& err) {
    File f = OpenForReading(path);
    if (!f) {
        // errno is taken at once, before any message box runs, so the result carries the cause of
        // the failed open.
        err = errno;
        return false;
    }
    // Sized to max so fread has room, then shrunk to the count actually read; a shorter file
    // yields a shorter out and still returns true, leaving callers to treat that as a short read.
    out.resize(max);
    out.resize(std::fread(out.data(), 1, max, f.get()));
    return true;
}

// These failures count as lack of space and get the DiskFull text with only the file name; any
// other failure gets CannotCreateFile with the full path.
bool DiskFull(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO;
}

// Through a temporary file, fsync and rename: a failure leaves the old file as it was.
FileResult WriteImage(const std::string& path, const std::vector<std::uint8_t>& bytes,
                      base::Host* host) {
    // The replacement file is created with mode 0600.
    const auto r = platform::replaceFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600);
    if (r.ok) return {};
    if (DiskFull(r.errnum)) {
        ShowSessionMessage(host, base::msg::DiskFull, SplitPath(path).name);
        return {FileError::ShortWrite, r.errnum};
    }
    ShowSessionMessage(host, base::msg::CannotCreateFile, path);
    return {FileError::CreateFailed, r.errnum};
}

// r is a copy, so the caller's record keeps its count; the count is set before DiskImage so the
// stored image carries the number of entries actually written.
std::vector<std::uint8_t> ImageWithCount(SessionRecord r, std::size_t count) {
    r.phoneEntryCount = static_cast<std::int16_t>(count);
    const RecordBytes image = DiskImage(r);
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

} // namespace

void ShowSessionMessage(base::Host* host, int textId, const std::string& extra) {
    if (host)
        host->messageBox(base::BoxKind::Ok, textId,
                         base::lineBreaks(base::composeMessage(textId, extra)));
}

FileResult ReadSessionFile(const std::string& path, ReadMode mode, std::vector<std::uint8_t>& out,
                           base::Host* host) {
    const std::size_t want = mode == ReadMode::Preview ? kPreviewSize : kSessionRecordSize;
    int err = 0;
    if (!ReadPrefix(path, want, out, err)) {
        ShowSessionMessage(host, base::msg::CannotOpenFile, path);
        return {FileError::OpenFailed, err};
    }
    // The file opened but holds fewer bytes than wanted; sysError is 0 because no system call
    // failed.
    if (out.size() < want) {
        ShowSessionMessage(host, base::msg::ReadError, path);
        return {FileError::ShortRead, 0};
    }
    // Byte 48 is the last byte of the 49-byte notes field, so the notes end inside the preview; a
    // full read leaves byte 48 as stored.
    if (mode == ReadMode::Preview) out[48] = 0;
    return {};
}

FileResult ReadSessionPreview(const std::string& path, SessionPreview& out, base::Host* host) {
    std::vector<std::uint8_t> bytes;
    const FileResult r = ReadSessionFile(path, ReadMode::Preview, bytes, host);
    if (!r.ok()) return r;
    const auto* notes = reinterpret_cast<const char*>(bytes.data());
    out.notes.assign(notes, std::find(notes, notes + 48, '\0'));
    // Bytes 49 and 50 are sessionType and passwordProtected; only the value 1 counts as protected.
    out.sessionType = bytes[49];
    out.passwordProtected = bytes[50] == 1;
    return r;
}

FileResult ReadSessionImage(const std::string& path, RecordBytes& out, base::Host* host) {
    std::vector<std::uint8_t> bytes;
    const FileResult r = ReadSessionFile(path, ReadMode::Full, bytes, host);
    // out is left untouched on failure; on success bytes holds exactly 2103 bytes because shorter
    // reads already failed.
    if (r.ok()) std::copy(bytes.begin(), bytes.end(), out.begin());
    return r;
}

std::vector<PhoneEntry> ReadPhoneEntries(const std::string& path, int count) {
    std::vector<PhoneEntry> entries;
    File f = OpenForReading(path);
    // A non-positive count, a file that cannot be opened or a failed seek gives an empty list,
    // with no message shown.
    if (!f || count <= 0 || std::fseek(f.get(), kSessionRecordSize, SEEK_SET) != 0) return entries;
    PhoneEntry e;
    // Stops at count or at the first incomplete 60-byte entry, so a partial entry at the end is
    // dropped.
    while (static_cast<int>(entries.size()) < count &&
           std::fread(e.bytes.data(), 1, kPhoneEntrySize, f.get()) == kPhoneEntrySize)
        entries.push_back(e);
    return entries;
}

FileResult WriteSessionFile(const std::string& path, const SessionRecord& r,
                            std::span<const PhoneEntry> entries, base::Host* host) {
    // Entries past 32767 are dropped so the stored int16 count matches what is written.
    entries = entries.first(std::min(entries.size(), kMaxPhoneEntries));
    std::vector<std::uint8_t> bytes = ImageWithCount(r, entries.size());
    for (const PhoneEntry& e : entries)
        bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
    return WriteImage(path, bytes, host);
}

FileResult WriteBackSessionRecord(const std::string& path, const SessionRecord& r,
                                  base::Host* host) {
    // The old file, bounded: nothing beyond the largest count of entries is kept.
    std::vector<std::uint8_t> old;
    int err = 0;
    // The file must already exist, as a missing file fails with OpenFailed; bytes beyond the
    // record plus 32767 entries are not read and so are lost on rewrite.
    if (!ReadPrefix(path, kSessionRecordSize + kMaxPhoneEntries * kPhoneEntrySize, old, err)) {
        ShowSessionMessage(host, base::msg::CannotOpenFile, path);
        return {FileError::OpenFailed, err};
    }
    // Bytes after the record: a file of 2103 + 130 bytes gives tail 130, which is two whole
    // entries and 10 extra bytes.
    const std::size_t tail = old.size() > kSessionRecordSize ? old.size() - kSessionRecordSize : 0;
    // With a record count of 5 and tail 130, kept is 2; a count of 0 stays 0 even though the tail
    // is still written.
    const std::size_t kept = std::min<std::size_t>(PhoneEntryCount(r), tail / kPhoneEntrySize);
    std::vector<std::uint8_t> bytes = ImageWithCount(r, kept);
    // The whole tail is copied unchanged, including any partial entry; a file no longer than the
    // record gets just the new image.
    if (tail) bytes.insert(bytes.end(), old.begin() + kSessionRecordSize, old.end());
    return WriteImage(path, bytes, host);
}

std::string SessionTypeName(int sessionType) {
    switch (sessionType) {
    case kTerminalSession: return "Terminal";
    case kPhoneSession: return "Phone";
    case kPcToPcSession: return "PC to PC";
    default: return "";
    }
}

} // namespace telvora::session
