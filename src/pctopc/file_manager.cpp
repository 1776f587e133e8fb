/*
 * Runs the file manager's operations on both computers. Local work calls the file system directly.
 * Remote work is written as Task coroutines that co_await the LinkWait returned by command after
 * each packet is sent. startJob begins one job at a time, and service resumes the suspended job
 * once the link is not busy, recording its result when it finishes. The host is told to redraw
 * after each step and is used to show errors and to ask questions, while listings, selections and
 * the information panel are shared by the jobs and the direct calls.
 */
#include "pctopc/file_manager.h"

#include "pctopc/results.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::pctopc {

namespace fs = std::filesystem;

namespace {
// Upper-cases byte by byte; the unsigned char cast keeps toupper defined for bytes above 127.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

FileManager::FileManager(HostaroLink& link, FileManagerHost& host, std::string localDir)
    : link_(link), host_(host), localDir_(std::move(localDir)) {
    // The local listing is ready as soon as the object exists.
    refreshLocal();
}

// ---------------------------------------------------------------------------------------
// Driving

bool FileManager::startJob(Task t) {
    // Refused while a job is still unfinished, so two jobs never interleave on the link.
    if (running()) return false;
    cancelled_ = false;
    job_ = std::move(t);
    job_.start();
    // A job that finishes without ever waiting is recorded here, because service would never
    // resume it.
    if (job_.done()) lastResult_ = job_.result();
    host_.changed();
    return true;
}

void FileManager::service() {
    if (!waiting_ || link_.busy()) return;
    // The handle is cleared before resuming, so a job that suspends again can set a fresh one.
    const auto h = std::exchange(waiting_, {});
    h.resume();
    if (job_.done()) {
        lastResult_ = job_.result();
        // Any copy marked active ends with the job.
        copy_.active = false;
    }
    host_.changed();
}

void FileManager::cancel(bool keep) {
    // From now on the running job's commands send nothing and yield kUserCancelled.
    cancelled_ = true;
    link_.interrupt(keep ? Interrupt::CancelKeep : Interrupt::CancelDiscard);
}

void FileManager::carrierLost() {
    cancelled_ = true;
    link_.interrupt(Interrupt::CarrierLost);
    // Resumes the waiting job at once so it sees the lost carrier.
    service();
}

FileManager::LinkWait FileManager::command(PacketType type, std::vector<std::uint8_t> data) {
    // After a cancel no packet is sent; the wait carries kUserCancelled instead.
    if (cancelled_) return {*this, kUserCancelled};
    link_.command(type, std::move(data));
    return {*this};
}

// ---------------------------------------------------------------------------------------
// Remote listing and navigation

Task FileManager::listRemote() {
    const int r =
        co_await command(PacketType::ListDirectory, textData(remotePattern.substr(0, 12)));
    if (r != kOk) co_return r;
    remote_ = parseListing(link_.replyData());
    // A new listing invalidates both remote selections.
    remoteSelected.clear();
    remoteDirSelected.clear();
    co_return kOk;
}

Task FileManager::openJob() {
    const int r = co_await listRemote();
    // Any failure to list while opening is reported as a time-out, whatever r was.
    if (r != kOk) host_.show(kTimedOut, "");
    co_return r;
}

bool FileManager::open() {
    return startJob(openJob());
}

Task FileManager::relistJob() {
    const int r = co_await listRemote();
    if (r != kOk) host_.show(r, "");
    co_return r;
}

bool FileManager::relistRemote() {
    return startJob(relistJob());
}

std::string FileManager::remoteChild(const std::string& entry) const {
    std::string path = remote_.directory;
    if (entry == "..") {
        // Going up drops the last backslash part; a result shorter than 3 characters, such as
        // "C:", gets its backslash back as "C:\".
        const auto cut = path.rfind('\\');
        path = cut == std::string::npos ? path : path.substr(0, cut);
        if (path.size() < 3) path += "\\";
        return path;
    }
    // A root such as "C:\" already ends in a backslash, so only longer paths get one: "C:\DOS" and
    // "X" give "C:\DOS\X".
    if (path.size() > 3) path += "\\";
    return path + entry;
}

Task FileManager::changeRemotePath(std::string path) {
    co_return co_await command(PacketType::ChangeDirectory, textData(path));
}

Task FileManager::changeDirJob(std::string path) {
    int r = co_await changeRemotePath(path);
    if (r == kOk) r = co_await listRemote();
    if (r != kOk) host_.show(r, path);
    co_return r;
}

bool FileManager::changeRemoteDir(const std::string& entry) {
    // Users below privilege 2 cannot leave their directory.
    if (privilege() < 2) return false; // held in one directory
    return startJob(changeDirJob(remoteChild(entry)));
}

bool FileManager::changeRemoteDrive(int drive) {
    if (privilege() < 2 || drive < 0 || drive >= 26) return false;
    // The drive byte is the code of the lower-case letter minus 65 ("a" gives 32).
    return startJob(changeDirJob(std::string(1, static_cast<char>('a' + drive - 65))));
}

// ---------------------------------------------------------------------------------------
// Selection

void FileManager::selectLocal() {
    remoteSelected.clear();
    localSelected.clear();
    // Every local file is selected unless an exception pattern is set and the file matches it.
    for (const auto& f : local_.files)
        if (localExcept.empty() || !platform::wildcardMatch(localExcept, f))
            localSelected.insert(f);
    host_.changed();
}

Task FileManager::remoteNamesMatching(std::string pattern, std::set<std::string>& names) {
    // The remote side does the matching: listing with the exception pattern returns the names to
    // leave out.
    const int r = co_await command(PacketType::ListDirectory, textData(pattern.substr(0, 12)));
    if (r != kOk) co_return r;
    for (const auto& f : parseListing(link_.replyData()).files)
        names.insert(upper(f));
    co_return kOk;
}

Task FileManager::selectRemoteJob() {
    std::set<std::string> excluded;
    if (!remoteExcept.empty()) {
        const int r = co_await remoteNamesMatching(remoteExcept, excluded);
        // If the exception listing fails, the previous remote selection is left as it was.
        if (r != kOk) {
            host_.show(r, "");
            co_return r;
        }
    }
    remoteSelected.clear();
    for (const auto& f : remote_.files)
        if (!excluded.count(upper(f))) remoteSelected.insert(f);
    co_return kOk;
}

bool FileManager::selectRemote() {
    localSelected.clear();
    return startJob(selectRemoteJob());
}

// ---------------------------------------------------------------------------------------
// This computer

void FileManager::refreshLocal() {
    local_ = listLocal(localDir_, localPattern);
    // Drops selected names that are no longer in the new listing.
    std::erase_if(localSelected, [&](const std::string& n) {
        return std::find(local_.files.begin(), local_.files.end(), n) == local_.files.end();
    });
    host_.changed();
}

bool FileManager::changeLocalDir(const std::string& entry) {
    std::error_code ec;
    fs::path next = entry == ".." ? fs::path(localDir_).parent_path() : fs::path(localDir_) / entry;
    // Anything but ".." must pass isPlainName; ".." goes through parent_path instead.
    if (entry != ".." && !isPlainName(entry)) return false;
    if (!fs::is_directory(next, ec)) return false;
    // With the error_code overload, weakly_canonical reports failure through ec instead of
    // throwing.
    localDir_ = fs::weakly_canonical(next, ec).string();
    localSelected.clear();
    localDirSelected.clear();
    refreshLocal();
    return true;
}

bool FileManager::renameLocal(const std::string& from, const std::string& to) {
    const bool ok = isPlainName(from) && isPlainName(to) && !fs::exists(localPath(to)) &&
                    ::rename(localPath(from).c_str(), localPath(to).c_str()) == 0;
    if (!ok) host_.show(1595, from);
    // The listing is refreshed whether or not the rename succeeded.
    refreshLocal();
    return ok;
}

bool FileManager::makeLocalDir(const std::string& name) {
    if (name.empty()) return false;
    const bool ok = isPlainName(name) && ::mkdir(localPath(name).c_str(), 0755) == 0;
    if (!ok) host_.show(1594, name);
    refreshLocal();
    return ok;
}

bool FileManager::localInfo(const std::string& name) {
    const auto f = isPlainName(name) ? localFacts(localPath(name)) : std::nullopt;
    if (!f) return false;
    // Date and time are taken from the local file's stamp, in the same form the remote facts use.
    info_ = FileFacts{name, f->stamp.date, f->stamp.time, f->size};
    host_.changed();
    return true;
}

// ---------------------------------------------------------------------------------------
// Remote commands

Task FileManager::remoteFacts(std::string name, FileFacts& out) {
    const int r = co_await command(PacketType::FileInfo, textData(name));
    if (r != kOk) co_return r;
    const auto& d = link_.lastReply().data;
    // A reply shorter than 8 bytes is an error; a complete reply holds the date word, the time
    // word, then a 32-bit size.
    if (d.size() < 8) co_return remoteErrorResult(0);
    out = FileFacts{name, getU16(d), getU16({d.data() + 2, 2}), getU32({d.data() + 4, 4})};
    co_return kOk;
}

Task FileManager::infoJob(std::string name) {
    FileFacts f;
    const int r = co_await remoteFacts(name, f);
    if (r == kOk)
        info_ = f;
    else
        host_.show(r, name);
    co_return r;
}

bool FileManager::remoteInfo(const std::string& name) {
    return startJob(infoJob(name));
}

Task FileManager::renameJob(std::string from, std::string to) {
    int r = co_await command(PacketType::RenameFile, textData(from + "," + to));
    if (r == kOk) r = co_await listRemote();
    if (r != kOk) host_.show(r, from);
    co_return r;
}

bool FileManager::renameRemote(const std::string& from, const std::string& to) {
    if (privilege() < 3 || from.empty() || to.empty()) return false;
    return startJob(renameJob(from, to));
}

Task FileManager::makeDirJob(std::string name) {
    int r = co_await command(PacketType::MakeDirectory, textData(name));
    if (r == kOk) r = co_await listRemote();
    if (r != kOk) host_.show(r, name);
    co_return r;
}

bool FileManager::makeRemoteDir(const std::string& name) {
    if (privilege() < 3 || name.empty()) return false;
    return startJob(makeDirJob(name));
}

Task FileManager::deleteJob() {
    // This computer first; No to any question stops everything.
    if (!localSelected.empty()) {
        // Any No ends the job with kOk, leaving what is not yet deleted in place and skipping the
        // final listings.
        if (!host_.ask(1590, "This Computer")) co_return kOk;
        for (const auto& f : localSelected)
            if (isPlainName(f)) ::unlink(localPath(f).c_str());
        localSelected.clear();
    }
    // The ".." entry is never removed, even when selected.
    if (!localDirSelected.empty() && localDirSelected != "..") {
        if (!host_.ask(1591, localDirSelected)) co_return kOk;
        if (!isPlainName(localDirSelected) || ::rmdir(localPath(localDirSelected).c_str()) != 0) {
            host_.show(1592, localDirSelected);
            refreshLocal();
            co_return kOk;
        }
        localDirSelected.clear();
    }
    int r = kOk;
    // Remote deletion needs privilege 3; the files stop at the first failure, which is shown with
    // that file's name.
    if (privilege() >= 3 && !remoteSelected.empty()) {
        if (!host_.ask(1590, "Remote Computer")) co_return kOk;
        for (const auto& f : remoteSelected) {
            r = co_await command(PacketType::DeleteFile, textData(f));
            if (r != kOk) {
                host_.show(r, f);
                break;
            }
        }
    }
    // The remote directory is removed only when every file deletion succeeded.
    if (r == kOk && privilege() >= 3 && !remoteDirSelected.empty() && remoteDirSelected != "..") {
        if (!host_.ask(1591, remoteDirSelected)) co_return kOk;
        r = co_await command(PacketType::RemoveDirectory, textData(remoteDirSelected));
        if (r != kOk) host_.show(r, remoteDirSelected);
    }
    // Both listings are refreshed whatever happened, and the job returns the deletion's result
    // rather than the listing's.
    const int l = co_await listRemote();
    if (l != kOk) host_.show(l, "");
    refreshLocal();
    co_return r;
}

bool FileManager::deleteSelected() {
    return startJob(deleteJob());
}

} // namespace telvora::pctopc
