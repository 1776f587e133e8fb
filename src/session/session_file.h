// Session files (.tsf): the 2103-byte record image, scrambled from byte 51 on when the
// record is protected, followed by phoneEntryCount phone entries of 60 bytes each.
// Failures show the message of the string table through the Host unless host is null
// (quiet callers: automation, the tvsession tool), and are returned in any case.
#pragma once
#include "base/host.h"
#include "base/message_ids.h"
#include "session/session_record.h"

#include <span>
#include <string>
#include <vector>

namespace telvora::session {

enum class FileError { None, OpenFailed, ShortRead, CreateFailed, ShortWrite };

struct FileResult {
    FileError error = FileError::None;
    int sysError = 0; // errno of the failure
    bool ok() const { return error == FileError::None; }
};

// Message numbers of the session file texts.
enum SessionText : int {
    kTextNoMemory = 4015, // "Not Enough Free Global Memry to Run Session Editor"
    kTextUntitled = 1025, // "(Untitled)"
};

// Shows string textId followed by extra through host (nothing when host is null).
void ShowSessionMessage(base::Host* host, int textId, const std::string& extra);

// What the open dialog shows before a file is opened: bytes 0..50 with byte 48 forced
// to 0, so the notes are at most 48 characters.
struct SessionPreview {
    std::string notes;
    int sessionType = 0;
    bool passwordProtected = false;
};

enum class ReadMode { Preview, Full };

// Reads 51 (preview) or 2103 (full) bytes from the start of the file into out.
FileResult ReadSessionFile(const std::string& path, ReadMode mode, std::vector<std::uint8_t>& out,
                           base::Host* host);
FileResult ReadSessionPreview(const std::string& path, SessionPreview& out, base::Host* host);
FileResult ReadSessionImage(const std::string& path, RecordBytes& out, base::Host* host);

// The phone entries that follow the record, at most count; reading stops at the end of
// the file, so a file with fewer entries than its count yields those present.
std::vector<PhoneEntry> ReadPhoneEntries(const std::string& path, int count);

// Replaces the file with the record (scrambled when protected) and the entries; the
// count stored is the number of entries written. r itself is never changed.
FileResult WriteSessionFile(const std::string& path, const SessionRecord& r,
                            std::span<const PhoneEntry> entries, base::Host* host);

// Replaces the first 2103 bytes of an existing file, keeping the phone entries after
// them (the count stored is never more than the entries kept).
FileResult WriteBackSessionRecord(const std::string& path, const SessionRecord& r,
                                  base::Host* host);

// "Terminal", "Phone", "PC to PC", or "" for an unknown type.
std::string SessionTypeName(int sessionType);

} // namespace telvora::session
