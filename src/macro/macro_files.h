// The files a macro opened: a table of handles (small numbers a macro keeps in its
// variables, never the system's descriptors), each a file with read-ahead. Every write
// goes to the system at once, in one call, so that its result tells whether it failed.
#pragma once
#include "macro/text_buffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::macro {

// Writes all n bytes to a descriptor (again after interruptions and short writes).
bool writeAll(int fd, const char* p, std::size_t n);

class MacroFile {
public:
    // FOPEN('s style: access 0 read, 1 write, 2 read-write; 0x1000 create (truncate). The
    // other style bits (sharing, prompting) have no meaning here. Nothing on failure.
    static std::unique_ptr<MacroFile> open(const std::string& path, int style);
    ~MacroFile();
    MacroFile(const MacroFile&) = delete;
    MacroFile& operator=(const MacroFile&) = delete;

    // Up to n bytes appended to out; false when the read failed.
    bool read(std::size_t n, TextBuffer& out);
    // Bytes up to and with a line feed, up to 255 of them, or up to the end of the file.
    bool readLine(TextBuffer& out);
    // The number of bytes written, or -1.
    std::int32_t write(std::string_view a, std::string_view b = {});
    // The new position, or -1 (origin 0 start, 1 current, 2 end).
    std::int64_t seek(std::int64_t offset, int origin);
    std::int64_t size();
    std::int64_t modified(); // seconds since 1970, or -1

private:
    MacroFile(int fd, bool read, bool write);
    bool fill();
    bool dropReadAhead();

    int fd_;
    bool canRead_, canWrite_;
    std::vector<char> in_;
    std::size_t inPos_ = 0, inLen_ = 0;
    char line_[TextBuffer::kMax + 2]; // a text and its line end
};

class MacroFiles {
public:
    static constexpr int kFirstHandle = 5; // after the five DOS standard handles
    static constexpr int kMaxOpen = 32;

    // A new handle, or -1.
    std::int32_t open(const std::string& path, int style);
    // The file of a handle this macro opened, or null.
    MacroFile* find(std::int32_t handle);
    // Closes a handle this macro opened; any other number is left alone.
    void close(std::int32_t handle);
    void closeAll();

private:
    std::array<std::unique_ptr<MacroFile>, kMaxOpen> open_;
};

} // namespace telvora::macro
