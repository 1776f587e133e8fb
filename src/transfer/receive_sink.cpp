// Creating received files by the naming rules, and writing them.
#include "transfer/receive_sink.h"

#include "transfer/file_naming.h"

#include <system_error>

namespace telvora::transfer {

namespace fs = std::filesystem;

namespace {
bool nameTaken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Shared end of both sinks: flush, then cut and date the file.
bool finishFile(DiskFile& file, std::optional<std::uint64_t> cutTo, std::int64_t mtime) {
    if (!file.isOpen()) return true;
    const fs::path path = file.path();
    bool ok = file.close();
    if (ok && cutTo) ok = cutFile(path, *cutTo);
    if (mtime > 0) setFileMtime(path, mtime);
    return ok;
}
} // namespace

// A file of that name is replaced only when it is a plain file; the new one is created
// exclusively, so a link planted in the directory is never followed.
bool DownloadSink::createFresh(const fs::path& path) {
    std::error_code ec;
    const auto st = fs::symlink_status(path, ec);
    if (fs::is_regular_file(st)) fs::remove(path, ec);
    return file_.open(path, DiskFile::Mode::CreateNew);
}

FileSink::Opened DownloadSink::checkExisting(const Request& req, const std::string& name) {
    Opened o;
    const fs::path path = dir_ / name;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return o;
    const std::uint64_t length = fs::file_size(path, ec);
    if (ec) return o;
    o.existingLength = length;
    const bool sameTime = req.info.mtime != 0 && fileMtime(path) == req.info.mtime;
    if (!sameTime || !req.info.size) return o;
    o.name = name;
    if (length == *req.info.size) {
        o.outcome = Outcome::AlreadyComplete;
    } else if (length < *req.info.size && file_.open(path, DiskFile::Mode::Update) &&
               file_.seekTo(length)) {
        o.outcome = Outcome::Resumed;
        o.offset = length;
    }
    return o;
}

bool DownloadSink::numberedFree(std::string& name) const {
    for (int d = 1; d <= 9; ++d) {
        const auto candidate = numberedName(name, d);
        if (candidate && !nameTaken(dir_ / *candidate)) {
            name = *candidate;
            return true;
        }
    }
    return false;
}

// The file carries the sender's date from its creation on, not only from a clean end: a
// partial left by a crash is then recognised by the next offer of the same file.
FileSink::Opened DownloadSink::open(const Request& req) {
    Opened o = openByRules(req);
    const bool opened = o.outcome == Outcome::Created || o.outcome == Outcome::Resumed;
    if (opened && req.info.mtime > 0) file_.keepMtime(req.info.mtime);
    return o;
}

FileSink::Opened DownloadSink::openByRules(const Request& req) {
    file_.close();
    std::string name = safeBaseName(req.info.name);
    bool changed = name != req.info.name;
    if (req.offset) {
        Opened o;
        if (file_.open(dir_ / name, DiskFile::Mode::Update) && file_.seekTo(*req.offset))
            o = {Outcome::Resumed, name, changed, *req.offset, std::nullopt};
        return o;
    }
    std::optional<std::uint64_t> existingLength;
    for (int pass = 1; pass <= 2; ++pass) {
        if (nameTaken(dir_ / name)) {
            if (pass == 1) {
                if (req.checkExisting) {
                    Opened o = checkExisting(req, name);
                    if (o.outcome != Outcome::Failed) {
                        o.renamed = changed;
                        return o;
                    }
                    existingLength = o.existingLength;
                }
                if (backup_) {
                    name = backupName(name);
                    changed = true;
                }
            } else if (!numberedFree(name)) {
                return {};
            }
        }
        if (createFresh(dir_ / name)) return {Outcome::Created, name, changed, 0, existingLength};
        if (pass == 2) break;
        name = shortSafeName(name); // the name as given cannot be created here
        changed = true;
    }
    return {};
}

bool DownloadSink::close(std::optional<std::uint64_t> cutTo, std::int64_t mtime) {
    return finishFile(file_, cutTo, mtime);
}

FileSink::Opened FixedFileSink::open(const Request&) {
    Opened o;
    if (file_.open(path_, DiskFile::Mode::Replace)) {
        o.outcome = Outcome::Created;
        o.name = path_.filename().string();
    }
    return o;
}

bool FixedFileSink::close(std::optional<std::uint64_t> cutTo, std::int64_t mtime) {
    return finishFile(file_, cutTo, mtime);
}

} // namespace telvora::transfer
