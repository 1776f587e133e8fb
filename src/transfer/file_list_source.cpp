// Opening and reading the files of a send list.
#include "transfer/file_list_source.h"

#include <system_error>

namespace telvora::transfer {

// Closes the previous file first, skips empty names, and moves next_ past the name before opening
// it, so a name that fails to open is passed over by the next call rather than tried again.
FileSource::Open FileListSource::openNext(FileInfo& info) {
    file_.close();
    while (next_ < names_.size() && names_[next_].empty())
        ++next_;
    if (next_ >= names_.size()) return Open::End;
    current_ = dir_ / names_[next_++];
    info = FileInfo{};
    info.name = current_.filename().string();
    if (!file_.open(current_, DiskFile::Mode::Read)) {
        // The receiver would get only the last component, but the failure message (1324) shows the
        // full path.
        info.name = current_.string(); // the message names the full path
        return Open::Failed;
    }
    std::error_code ec;
    info.size = std::filesystem::file_size(current_, ec);
    // A size that cannot be read stays unknown rather than 0.
    if (ec) info.size.reset();
    info.mtime = fileMtime(current_);
    return Open::Opened;
}

std::optional<std::size_t> FileListSource::read(std::uint64_t offset, std::span<std::uint8_t> buf) {
    return file_.readAt(offset, buf);
}

} // namespace telvora::transfer
