// Copying between the two computers: one directory's selected files with the skip,
// resume and replace rules, and the depth-first walk through subdirectories.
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

constexpr int kMaxDepth = 16;
// Message ids passed to host_.ask: the first before a missing destination directory is made, the
// second before an existing file is overwritten.
constexpr int kCreateDirQuestion = 1701;
constexpr int kReplaceQuestion = 1593;

// Remote names travel in upper case and local names are made in lower case; the cast through
// unsigned char keeps toupper and tolower defined for bytes above 127.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The data sent after the name of a put: date, time, then the start offset as four bytes, eight
// bytes in all.
std::vector<std::uint8_t> stampAndOffset(const FileFacts& f, std::uint64_t offset) {
    std::vector<std::uint8_t> v;
    putU16(v, f.date);
    putU16(v, f.time);
    putU32(v, static_cast<std::uint32_t>(offset));
    return v;
}

// A get sends only the offset the remote should start from, zero for a whole file.
std::vector<std::uint8_t> offsetBytes(std::uint64_t offset) {
    std::vector<std::uint8_t> v;
    putU32(v, static_cast<std::uint32_t>(offset));
    return v;
}

} // namespace

bool FileManager::copy(Side from) {
    // Below privilege 3 every option falls back to its default, so subdirectories, create, replace
    // and move are all off.
    if (privilege() < 3) options = {}; // the copy options are the super user's
    // Returns false when nothing is selected and there is no walk, or when another job runs.
    if (selectedOn(from).empty() && !options.includeSubdirs) return false;
    return startJob(copyJob(from));
}

std::vector<std::string> FileManager::selectedOn(Side from) const {
    const auto& s = from == Side::Local ? localSelected : remoteSelected;
    // The set's order is kept, so files are copied in sorted name order.
    return {s.begin(), s.end()};
}

std::vector<std::string> FileManager::sourceSubdirs(Side from) const {
    std::vector<std::string> v;
    for (const auto& d : from == Side::Local ? local_.subdirs : remote_.subdirs)
        if (d != ".." && d != ".") v.push_back(d);
    return v;
}

Task FileManager::copyJob(Side from) {
    const std::string startLocal = localDir_;
    const std::string startRemote = remote_.directory;
    std::error_code ec;
    // localRoot_ is the canonical start directory; enterLocal refuses any directory outside it.
    localRoot_ = fs::weakly_canonical(localDir_, ec).string();
    int r = co_await copyFiles(from, selectedOn(from));
    // The walk runs only when every selected file of the start directory succeeded.
    if (r == kOk && options.includeSubdirs) r = co_await walk(from, 0);
    copy_.active = false;
    // With the carrier lost no link command can run, so the directories are not restored.
    if (r == kCarrierLost) co_return r;
    // Both sides end in the directory the copy started in, whatever happened.
    cancelled_ = false;
    localDir_ = startLocal;
    refreshLocal();
    // The walk may stop anywhere in the tree, so the remote directory is changed back only if it
    // differs, then relisted, just as localDir_ is reset and reread above.
    if (remote_.directory != startRemote) co_await changeRemotePath(startRemote);
    co_await listRemote();
    // copy_.name still names the last file tried, so the message says which one failed.
    if (r != kOk && r != kUserCancelled) host_.show(r, copy_.name);
    co_return r;
}

Task FileManager::copyFiles(Side from, std::vector<std::string> names) {
    // The first result other than kOk stops the batch; files refused or skipped inside putOne and
    // getOne return kOk and do not stop it.
    for (const auto& n : names) {
        const int r = from == Side::Local ? co_await putOne(n) : co_await getOne(n);
        if (r != kOk) co_return r;
    }
    // Reread once per directory so the local list shows the files just received.
    refreshLocal();
    co_return kOk;
}

// --- to the remote computer

Task FileManager::putOne(std::string name) {
    if (!isPlainName(name)) co_return kOk;
    copy_.name = name;
    const auto lf = localFacts(localPath(name));
    if (!lf) co_return base::msg::CannotOpenFile;
    const FileFacts local{name, lf->stamp.date, lf->stamp.time, lf->size};
    FileFacts rf;
    // kRemoteFileNotFound only means the file is absent; any other failure ends the copy.
    int r = co_await remoteFacts(upper(name), rf);
    const bool found = r == kOk;
    if (r != kOk && r != kRemoteFileNotFound) co_return r;
    std::uint64_t offset = 0;
    // Same stamp: equal sizes mean nothing to send, a smaller remote file is resumed. Example:
    // local 10000 bytes, remote 4096 with the same stamp gives offset 4096; a remote of 12000
    // bytes or another stamp gives offset 0 and falls into the replace rule below.
    if (found && rf.date == local.date && rf.time == local.time) {
        if (rf.size == local.size) co_return kOk;   // the same file is there already
        if (rf.size < local.size) offset = rf.size; // an interrupted copy: continue it
    }
    if (found && offset == 0) {
        if (privilege() < 3) {
            host_.show(kNoReplacePrivilege, name);
            co_return kOk; // the copy goes on with the next file
        }
        if (!options.replace && !host_.ask(kReplaceQuestion, name)) co_return kOk;
    }
    r = co_await putFile(name, local, offset);
    if (r != kOk || !options.move) co_return r;
    // A move deletes the source only when the remote copy is whole.
    FileFacts after;
    // If the remote size cannot be read back or differs, the local file stays.
    if (co_await remoteFacts(upper(name), after) == kOk && after.size == local.size)
        ::unlink(localPath(name).c_str());
    co_return kOk;
}

Task FileManager::putFile(std::string name, FileFacts local, std::uint64_t offset) {
    DiskSource source;
    if (!source.open(localPath(name), offset)) co_return base::msg::CannotOpenFile;
    // Set before the cancel check, so the window names the file and starts its progress at offset
    // out of the whole length.
    copy_ = CurrentCopy{true, true, name, local.size, offset};
    host_.changed();
    // A cancel that arrived between files stops here, before any link operation starts; source
    // stays in this frame until the await returns, as the link reads it throughout the put.
    if (cancelled_) co_return kUserCancelled;
    link_.putFile(textData(upper(name), stampAndOffset(local, offset)), source);
    co_return co_await LinkWait{*this};
}

// --- to this computer

Task FileManager::getOne(std::string name) {
    // name stays as the remote gave it for the link; localName is what it becomes here.
    const std::string localName = lower(name);
    copy_.name = localName;
    if (!isPlainName(localName)) {
        // A remote name must not become a path here.
        ++refused_;
        host_.show(base::msg::CannotCreateFile, name);
        co_return kOk;
    }
    FileFacts rf;
    int r = co_await remoteFacts(name, rf);
    // Any failure, a file missing on the remote included, ends the copy.
    if (r != kOk) co_return r;
    const auto existing = platform::findInDirectory(localDir_, localName);
    const std::string actual = existing.value_or(localName);
    const auto lf = localFacts(localPath(actual));
    std::uint64_t offset = 0;
    // The put rule mirrored. Example: remote 8000 bytes, local 3000 with the same stamp resumes at
    // 3000 without asking.
    if (lf && lf->stamp.date == rf.date && lf->stamp.time == rf.time) {
        if (lf->size == rf.size) co_return kOk;    // the same file is here already
        if (lf->size < rf.size) offset = lf->size; // an interrupted copy: continue it
    }
    // Unlike a put there is no privilege check: an existing whole file needs the replace option or
    // a Yes.
    const bool copyIt = !lf || options.replace || offset > 0 || host_.ask(kReplaceQuestion, actual);
    if (!copyIt) co_return kOk;
    r = co_await getFile(name, rf, offset);
    if (r != kOk || !options.move) co_return r;
    const auto after = localFacts(localPath(actual));
    // The remote file is deleted only when the local one has the remote's full size; the delete's
    // result becomes this file's result.
    if (after && after->size == rf.size)
        r = co_await command(PacketType::DeleteFile, textData(name));
    co_return r;
}

Task FileManager::getFile(std::string name, FileFacts remote, std::uint64_t offset) {
    // Found the same way as in getOne, so the file written is the one compared there.
    const std::string path =
        localPath(platform::findInDirectory(localDir_, lower(name)).value_or(lower(name)));
    DiskSink sink;
    if (offset > 0 ? !sink.openAt(path, offset) : !sink.create(path))
        co_return offset > 0 ? base::msg::CannotOpenFile : base::msg::CannotCreateFile;
    copy_ = CurrentCopy{true, false, lower(name), remote.size, offset};
    host_.changed();
    if (cancelled_) co_return kUserCancelled;
    link_.getFile(textData(name, offsetBytes(offset)), sink);
    int r = co_await LinkWait{*this};
    // A failing close turns a received file into DiskFull; an earlier failure keeps its own
    // result.
    if (!sink.close() && r == kOk) r = base::msg::DiskFull;
    if (r == kCarrierLost) co_return r;
    // Only a discarding cancel removes the file; every other outcome, success included, gets the
    // remote stamp, so the next copy finds equal stamps and skips or resumes.
    if (r != kOk && link_.interruptState() == Interrupt::CancelDiscard) {
        ::unlink(path.c_str());
    } else {
        // A kept partial file carries the remote date too, so the next copy resumes it.
        setLocalStamp(path, {remote.date, remote.time});
    }
    co_return r;
}

// --- the subdirectory walk

bool FileManager::enterLocal(const std::string& name) {
    if (!isPlainName(name)) return false;
    const std::string path = localPath(name);
    struct stat st {};
    // lstat does not follow links, so a link to a directory is refused.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false; // no links
    std::error_code ec;
    const std::string real = fs::weakly_canonical(path, ec).string();
    // On success localDir_ holds the canonical path.
    if (ec || real.compare(0, localRoot_.size(), localRoot_) != 0) return false;
    localDir_ = real;
    refreshLocal();
    return true;
}

// kOk with entered false makes the walk skip this subdirectory; kUserCancelled, when creating is
// refused, ends the whole copy.
Task FileManager::enterDestination(Side from, std::string name, bool& entered) {
    entered = false;
    if (from == Side::Remote) {
        if (!isPlainName(lower(name))) {
            ++refused_;
            co_return kOk;
        }
        const std::string local =
            platform::findInDirectory(localDir_, lower(name)).value_or(lower(name));
        if (!fs::exists(localPath(local))) {
            if (!options.createSubdirs && !host_.ask(kCreateDirQuestion, local))
                co_return kUserCancelled;
            if (::mkdir(localPath(local).c_str(), 0755) != 0) co_return 1594;
        }
        // enterLocal can still refuse, for example when the name is a link or not a directory.
        entered = enterLocal(local);
        co_return kOk;
    }
    // Only kRemotePathNotFound leads to creating the remote directory and trying again.
    const std::string path = remoteChild(upper(name));
    int r = co_await changeRemotePath(path);
    if (r == kRemotePathNotFound) {
        if (!options.createSubdirs && !host_.ask(kCreateDirQuestion, name))
            co_return kUserCancelled;
        r = co_await command(PacketType::MakeDirectory, textData(upper(name)));
        if (r == kOk) r = co_await changeRemotePath(path);
    }
    if (r != kOk) co_return r;
    entered = true;
    co_return co_await listRemote();
}

Task FileManager::leaveBoth(Side from) {
    (void)from;
    // Both sides go up one level, undoing the pair entered in walk.
    localDir_ = fs::path(localDir_).parent_path().string();
    refreshLocal();
    const int r = co_await changeRemotePath(remoteChild(".."));
    if (r != kOk) co_return r;
    co_return co_await listRemote();
}

Task FileManager::selectAllOnJob(Side from) {
    if (from == Side::Local) {
        selectLocal();
        co_return kOk;
    }
    co_return co_await selectRemoteJob();
}

Task FileManager::walk(Side from, int depth) {
    if (depth >= kMaxDepth) co_return kOk;
    // sourceSubdirs gives a copy taken before any directory is entered, so the relisting below
    // does not disturb this loop.
    for (const auto& sub : sourceSubdirs(from)) {
        // Into the source directory...
        int r = kOk;
        if (from == Side::Local) {
            if (!enterLocal(sub)) continue;
        } else {
            r = co_await changeRemotePath(remoteChild(sub));
            if (r == kOk) r = co_await listRemote();
            if (r != kOk) co_return r;
        }
        // ...and the same-named one on the other side.
        bool entered = false;
        r = co_await enterDestination(from, sub, entered);
        if (r == kOk && !entered) { // refused here: back out of the source only
            if (from == Side::Local) {
                localDir_ = fs::path(localDir_).parent_path().string();
                refreshLocal();
            } else {
                r = co_await changeRemotePath(remoteChild(".."));
                if (r == kOk) r = co_await listRemote();
            }
            if (r != kOk) co_return r;
            continue;
        }
        // A failure returns at once, deep in the tree; copyJob puts both sides back.
        if (r != kOk) co_return r;
        r = co_await selectAllOnJob(from);
        if (r == kOk) r = co_await copyFiles(from, selectedOn(from));
        // Depth-first: this directory's files, then its subdirectories, then both sides go back
        // up.
        if (r == kOk) r = co_await walk(from, depth + 1);
        if (r == kOk) r = co_await leaveBoth(from);
        if (r != kOk) co_return r;
    }
    co_return kOk;
}

} // namespace telvora::pctopc
