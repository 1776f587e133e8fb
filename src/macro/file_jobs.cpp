/*
 * Runs the two long file operations a macro can start, a copy and a directory search, in bounded
 * steps. Each step does at most budget.pieces units and stops early once budget.time has passed,
 * returning true when the job is finished. CopyJob writes to a temporary file beside the target
 * and renames it over the target only after the whole source is copied, so a failed or abandoned
 * copy leaves the target as it was. FindJob collects matching names and sorts them once the
 * directory is read to its end. FileJobs steps its one pending job per tick.
 */
#include "macro/file_jobs.h"

#include "macro/macro_files.h"
#include "macro/macro_paths.h"
#include "platform/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::macro {

namespace {

// One copy piece is a 32 KiB read and write; one search piece is 256 directory entries.
constexpr std::size_t kPiece = 32768;
constexpr int kEntriesPerPiece = 256;
constexpr std::size_t kMaxFound = 1u << 20; // names kept of one search

using Clock = std::chrono::steady_clock;

} // namespace

CopyJob::CopyJob(const std::string& source, const std::string& target)
    : source_(source), target_(target) {}

CopyJob::~CopyJob() {
    if (!done_) fail(); // the macro ended during the copy: the target stays as it was
}

void CopyJob::fail() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    in_ = out_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    ok_ = false;
    done_ = true;
}

// Refuses empty names, a source that is not a regular file, and an existing target that is not a
// regular file or lacks owner write permission. O_NONBLOCK lets the open of a FIFO return at once,
// so fstat can reject it.
bool CopyJob::begin() {
    started_ = true;
    struct stat st {
    }, tst{};
    if (source_.empty() || target_.empty()) return false;
    in_ = ::open(source_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // only regular files: a device or pipe might never end
    if (in_ < 0 || ::fstat(in_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::stat(target_.c_str(), &tst) == 0) {
        if (!S_ISREG(tst.st_mode) || !(tst.st_mode & S_IWUSR)) return false; // read-only
    }
    const std::size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    // The temporary file sits in the target's directory so the rename stays within one filesystem:
    // "out/a.txt" gives "out/.tvcopy-XXXXXX", and "a.txt" gives ".tvcopy-XXXXXX" in the current
    // directory.
    std::string temp = (slash == std::string::npos ? std::string() : dir) + ".tvcopy-XXXXXX";
    out_ = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out_ < 0) return false;
    temp_ = temp;
    piece_.resize(kPiece);
    return true;
}

bool CopyJob::copyPiece(bool& end) {
    const ssize_t k = ::read(in_, piece_.data(), piece_.size());
    // A read interrupted by a signal counts as success with nothing written, so the next piece
    // tries again; any other read error fails the copy.
    if (k < 0) return errno == EINTR;
    end = k == 0;
    return writeAll(out_, piece_.data(), std::size_t(k));
}

bool CopyJob::finish() {
    struct stat st {};
    if (::fstat(in_, &st) != 0) return false;
    // The umask can only be read by setting it, so it is set to 0 and restored at once. The copy
    // gets mode 0666 minus the umask, plus the source's access and modification times.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(out_, 0666 & ~mask) != 0 || ::futimens(out_, times) != 0) return false;
    if (::close(out_) != 0) {
        // out_ is marked closed even when close fails, so fail does not close it a second time.
        out_ = -1;
        return false;
    }
    out_ = -1;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    ::close(in_);
    in_ = -1;
    ok_ = done_ = true;
    return true;
}

bool CopyJob::step(const StepBudget& budget) {
    if (done_) return true;
    // A failed begin finishes the job at once with ok_ false.
    if (!started_ && !begin()) {
        fail();
        return true;
    }
    const auto until = Clock::now() + budget.time;
    // With a budget of 4 pieces, one step copies at most 128 KiB, and less when the time runs out
    // first.
    for (int n = 0; n < budget.pieces; ++n) {
        bool end = false;
        if (!copyPiece(end)) {
            fail();
            return true;
        }
        if (end) {
            if (!finish()) fail();
            return true;
        }
        if (Clock::now() >= until) break;
    }
    return false;
}

FindJob::FindJob(const std::string& pattern, int attributes) : attributes_(attributes) {
    const std::string path = platform::normalizePath(pattern);
    const std::size_t slash = path.rfind('/');
    // a pattern without a directory searches the current one
    dir_ = slash == std::string::npos ? std::string(1, '.')
                                      : typedPath(path.substr(0, slash == 0 ? 1 : slash));
    pattern_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

FindJob::~FindJob() {
    if (handle_) ::closedir(static_cast<DIR*>(handle_));
}

// DOS search rules: hidden, system and directory entries only when the mask asks for them;
// read-only and archive files always; the volume label alone finds nothing here.
void FindJob::consider(const char* name, unsigned char type) {
    const std::string_view n(name);
    // "." and ".." are never listed, and once kMaxFound names are kept, later matches are ignored.
    if (n == "." || n == ".." || names_.size() >= kMaxFound) return;
    if (!platform::wildcardMatch(pattern_, n)) return;
    bool directory = type == DT_DIR;
    // When readdir gives no type or reports a symbolic link, fstatat follows the entry to decide
    // whether it is a directory.
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st {};
        directory = ::fstatat(::dirfd(static_cast<DIR*>(handle_)), name, &st, 0) == 0 &&
                    S_ISDIR(st.st_mode);
    }
    const int attr = dosAttributesOf(n, directory, true);
    const int special = attr & (kAttrHidden | kAttrSystem | kAttrDirectory);
    // An entry is kept only if each of its hidden, system and directory bits is also in the
    // requested mask: a directory is skipped with mask 0 and kept with kAttrDirectory.
    if ((special & ~attributes_) != 0) return;
    names_.emplace_back(n);
}

bool FindJob::step(const StepBudget& budget) {
    if (done_) return true;
    if (!started_) {
        started_ = true;
        handle_ =
            pattern_.empty() || attributes_ == kAttrVolume ? nullptr : ::opendir(dir_.c_str());
        if (!handle_) return done_ = true;
    }
    const auto until = Clock::now() + budget.time;
    for (int n = 0; n < budget.pieces; ++n) {
        for (int k = 0; k < kEntriesPerPiece; ++k) {
            errno = 0;
            const dirent* e = ::readdir(static_cast<DIR*>(handle_));
            if (!e) {
                // The names are sorted only at the end, so names_ is in case-insensitive order
                // once the job reports done.
                std::sort(names_.begin(), names_.end(),
                          [](const std::string& a, const std::string& b) {
                              return ::strcasecmp(a.c_str(), b.c_str()) < 0;
                          });
                return done_ = true;
            }
            consider(e->d_name, e->d_type);
        }
        if (Clock::now() >= until) break;
    }
    return false;
}

bool FileJobs::tick() {
    // Returns false while idle; otherwise it returns whether this step finished the pending job.
    if (!busy()) return false;
    return pending_->step(budget);
}

void FileJobs::dropAll() {
    // Destroying an unfinished copy runs its destructor, which removes the temporary file and
    // leaves the target untouched.
    pending_.reset();
    site_ = nullptr;
    found.clear();
    nextFound = 0;
}

} // namespace telvora::macro
