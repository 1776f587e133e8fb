// Built-ins on file and directory names: DELETEFILE( RENAME( COPYFILE( FILEATTRIBUTE(
// SETFILEATTR( FILEFIND( FINDNEXT MKDIR( RMDIR( CHGDIR( CHGDRIVE( CURDIR? CURDRIVE?
// ENVIRON(. COPYFILE( and FILEFIND( run as bounded jobs across ticks (file_jobs.h).
#include "macro/core_builtins.h"
#include "macro/file_jobs.h"
#include "macro/interpreter.h"
#include "macro/macro_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvora::macro {

namespace {

using R = StepResult;

// The result convention of most of these built-ins: 0 when done, -1 when failed.
std::int32_t doneOrFailed(bool ok) {
    return ok ? 0 : -1;
}

// RENAME( never replaces an existing file, as DOS does not.
bool renameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    // With RENAME_NOREPLACE an existing target makes the call fail with EEXIST. EINVAL or ENOSYS
    // mean the file system or kernel lacks the flag, and only those fall back.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // a file system without the no-replace rename: link and unlink never replace either
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    // If unlink fails after link succeeded, both names remain and the result is failure.
    return ::unlink(from.c_str()) == 0;
}

// lstat makes a symbolic link count as a file in its own right, so DELETEFILE removes the link,
// never its target; directories are refused.
bool isFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The first run at this instruction starts a job keyed by its site. Each Retry finds the same job
// again and advances it by at most the tick's budget until it is finished. COPYFILE( answers 1 or
// -1, not the 0/-1 of doneOrFailed, and finish() releases the job.
R copyFile(CoreBuiltins& core, BuiltinCall& c) {
    FileJobs& jobs = core.jobs();
    CopyJob* job = jobs.pendingFor<CopyJob>(c.site());
    if (!job) {
        const std::string& dir = core.interpreter().chainDirectory();
        job = jobs.start(std::make_unique<CopyJob>(macroDirPath(c.stringArg(0), dir),
                                                   macroDirPath(c.stringArg(1), dir)),
                         c.site());
    }
    if (!job->done() && !job->step(jobs.budget)) return R::Retry; // the tick goes on with it
    c.setResult(job->ok() ? 1 : -1);
    jobs.finish();
    return R::Next;
}

// Hands out the found names in order from a cursor shared with FINDNEXT; an empty string means
// none is left.
std::string_view nextFound(FileJobs& jobs) {
    if (jobs.nextFound >= jobs.found.size()) return ""; // never a null view: it is copied
    return jobs.found[jobs.nextFound++];
}

R fileFind(CoreBuiltins& core, BuiltinCall& c) {
    FileJobs& jobs = core.jobs();
    FindJob* job = jobs.pendingFor<FindJob>(c.site());
    if (!job) {
        // A new search drops the names of the previous one before it starts, so a FINDNEXT during
        // the search gives an empty string.
        jobs.found.clear();
        job = jobs.start(std::make_unique<FindJob>(std::string(c.stringArg(0)), c.intArg(1)),
                         c.site());
    }
    if (!job->done() && !job->step(jobs.budget)) return R::Retry;
    // The names replace the list, and the cursor restarts, so the first name becomes FILEFIND('s
    // result.
    jobs.found = job->takeNames();
    jobs.nextFound = 0;
    jobs.finish();
    c.setResult(nextFound(jobs));
    return R::Next;
}

std::string currentDirectory() {
    char buf[4096];
    // A path longer than the buffer makes getcwd fail, giving an empty string.
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Linux has one file system: it is drive C.
constexpr char kDrive = 'C';

} // namespace

void registerDirectoryBuiltins(Builtins& b, CoreBuiltins& core) {
    b.set(Op::DeleteFile, [&core](BuiltinCall& c) {
        const std::string path = macroDirPath(c.stringArg(0), core.interpreter().chainDirectory());
        c.setResult(doneOrFailed(isFile(path) && ::unlink(path.c_str()) == 0));
        return R::Next;
    });
    b.set(Op::Rename, [&core](BuiltinCall& c) {
        const std::string from = macroDirPath(c.stringArg(0), core.interpreter().chainDirectory());
        // Only the source is looked up in the macro directory; the new name is used as typed.
        c.setResult(doneOrFailed(renameFile(from, typedPath(c.stringArg(1)))));
        return R::Next;
    });
    b.set(Op::CopyFile, [&core](BuiltinCall& c) { return copyFile(core, c); });
    b.set(Op::FileAttribute, [](BuiltinCall& c) {
        // Gives -1 when the attributes cannot be read.
        c.setResult(dosAttributes(typedPath(c.stringArg(0))).value_or(-1));
        return R::Next;
    });
    b.set(Op::SetFileAttr, [](BuiltinCall& c) {
        c.setResult(setDosAttributes(typedPath(c.stringArg(1)), c.intArg(0)));
        return R::Next;
    });
    b.set(Op::FileFind, [&core](BuiltinCall& c) { return fileFind(core, c); });
    b.set(Op::FindNext, [&core](BuiltinCall& c) {
        c.setResult(nextFound(core.jobs()));
        return R::Next;
    });
    b.set(Op::MkDir, [](BuiltinCall& c) {
        const std::string path = typedPath(c.stringArg(0));
        c.setResult(doneOrFailed(!path.empty() && ::mkdir(path.c_str(), 0777) == 0));
        return R::Next;
    });
    b.set(Op::RmDir, [](BuiltinCall& c) {
        const std::string path = typedPath(c.stringArg(0));
        c.setResult(doneOrFailed(!path.empty() && ::rmdir(path.c_str()) == 0));
        return R::Next;
    });
    b.set(Op::ChgDir, [](BuiltinCall& c) {
        const std::string path = typedPath(c.stringArg(0));
        c.setResult(doneOrFailed(!path.empty() && ::chdir(path.c_str()) == 0));
        return R::Next;
    });
    b.set(Op::ChgDrive, [](BuiltinCall& c) {
        const std::string_view d = c.stringArg(0);
        // kDrive + 32 is the lower-case 'c'. Only drive C is accepted, and nothing changes either
        // way.
        c.setResult(doneOrFailed(!d.empty() && (d[0] == kDrive || d[0] == kDrive + 32)));
        return R::Next;
    });
    b.set(Op::CurDirQ, [](BuiltinCall& c) {
        c.setResult(currentDirectory());
        return R::Next;
    });
    b.set(Op::CurDriveQ, [](BuiltinCall& c) {
        c.setResult(std::string_view(&kDrive, 1));
        return R::Next;
    });
    b.set(Op::Environ, [](BuiltinCall& c) {
        // Copied into a std::string to get the NUL terminator getenv needs; an unset variable
        // gives an empty string.
        const char* v = std::getenv(std::string(c.stringArg(0)).c_str());
        c.setResult(std::string_view(v ? v : ""));
        return R::Next;
    });
}

} // namespace telvora::macro
