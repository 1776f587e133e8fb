// Files named by the host: resume reads inside the download directory, uploads through
// the decision.
#include "transfer/bplus/host_files.h"

#include "transfer/file_naming.h"

#include <algorithm>
#include <system_error>

namespace telvora::transfer::bplus {

namespace fs = std::filesystem;

namespace {
// True when path lies inside dir (both made absolute with links resolved as far as they
// exist).
bool inside(const fs::path& path, const fs::path& dir) {
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists, so a link inside dir
    // that points elsewhere gives a path outside it.
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(dir, ec);
    if (ec) return false;
    // The paths are compared one component at a time. With dir /up, /up/a.txt is inside, but
    // /upload/a.txt differs at the first component and is not. The path must have at least one
    // component beyond dir, so dir itself is not inside.
    auto [de, pe] = std::mismatch(d.begin(), d.end(), p.begin(), p.end());
    return de == d.end() && pe != p.end();
}
} // namespace

UploadDecision::Answer UploadDirectory::resolve(std::string_view hostName) {
    std::string name(hostName);
    std::replace(name.begin(), name.end(), '\\', '/');
    // An empty name or one with an embedded NUL gets the default Answer: Refused, with an empty
    // path.
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    // An absolute name replaces dir_ under operator/, and lexically_normal folds "." and "..".
    // Either can yield a path outside dir_, which then goes to confirm.
    const fs::path path = (dir_ / name).lexically_normal();
    if (inside(path, dir_)) return {Verdict::Allowed, path};
    // With no confirm callback the answer is false, so the name is Refused. An empty optional from
    // the callback means the user has not decided yet.
    const std::optional<bool> yes = confirm_ ? confirm_(path) : false;
    if (!yes) return {Verdict::Asking, path};
    return {*yes ? Verdict::Allowed : Verdict::Refused, path};
}

std::optional<std::uint64_t> DiskHostFiles::openExisting(std::string_view hostName) {
    // Any earlier file is closed and the read position reset, so readExisting always starts at
    // byte 0 of the file opened here.
    existing_.close();
    existingPos_ = 0;
    const fs::path path = downloadDir_ / safeBaseName(hostName);
    std::error_code ec;
    // symlink_status does not follow links, so a link under that name counts as no file at all.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
    const std::uint64_t length = fs::file_size(path, ec);
    if (ec || !existing_.open(path, DiskFile::Mode::Read)) return std::nullopt;
    return length;
}

// Reads are sequential: each call continues where the previous one ended and returns 0 at end of
// file.
std::optional<std::size_t> DiskHostFiles::readExisting(std::span<std::uint8_t> buf) {
    if (!existing_.isOpen()) return std::nullopt;
    const auto n = existing_.readAt(existingPos_, buf);
    if (n) existingPos_ += *n;
    return n;
}

HostFiles::Upload DiskHostFiles::openUpload(std::string_view hostName, FileInfo& info) {
    // The previous upload is closed even when the answer turns out to be Asking or Refused.
    upload_.close();
    const UploadDecision::Answer a = uploads_.resolve(hostName);
    if (a.verdict == UploadDecision::Verdict::Asking) return Upload::Asking;
    if (a.verdict == UploadDecision::Verdict::Refused) return Upload::Refused;
    const fs::path* path = &a.path;
    std::error_code ec;
    // Unlike openExisting, this check follows links: an allowed path may be a link to a regular
    // file.
    if (!fs::is_regular_file(*path, ec) || !upload_.open(*path, DiskFile::Mode::Read))
        return Upload::NotFound;
    info.name = path->filename().string();
    // The size stays unknown when it cannot be read. fileMtime gives 0 when the date cannot be
    // read.
    info.size = fs::file_size(*path, ec);
    if (ec) info.size.reset();
    info.mtime = fileMtime(*path);
    return Upload::Opened;
}

std::optional<std::size_t> DiskHostFiles::readUpload(std::uint64_t offset,
                                                     std::span<std::uint8_t> buf) {
    if (!upload_.isOpen()) return std::nullopt;
    return upload_.readAt(offset, buf);
}

void DiskHostFiles::closeAll() {
    existing_.close();
    upload_.close();
}

} // namespace telvora::transfer::bplus
