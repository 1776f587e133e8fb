// The two-pane file manager as a model: the remote and local lists, their patterns and
// selections, the copy options, and every action of the window (copy both ways with
// the resume and replace rules, the subdirectory walk, delete, rename, make directory,
// information, select with an exception pattern). Remote actions are link operations;
// a job awaits one at a time (task.h) and the owner calls service() whenever the link
// may have finished, so the window stays live and Cancel reaches the link at once.
#pragma once
#include "pctopc/link.h"
#include "pctopc/listing.h"
#include "pctopc/local_disk.h"
#include "pctopc/task.h"

#include <coroutine>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::pctopc {

// What the model asks of its window.
class FileManagerHost {
public:
    virtual ~FileManagerHost() = default;
    // A Yes/No question: the message's text followed by extra (a name). True for Yes.
    virtual bool ask(int messageId, std::string_view extra) = 0;
    // A message box for a failure (a result or a local message) with a name.
    virtual void show(int messageId, std::string_view extra) = 0;
    // The lists, the current copy or the job state changed.
    virtual void changed() {}
};

struct CopyOptions {
    bool includeSubdirs = false;
    bool createSubdirs = false;
    bool replace = false;
    bool move = false; // delete the source after a complete copy
};

enum class Side : std::uint8_t { Local, Remote };

struct FileFacts {
    std::string name;
    std::uint16_t date = 0, time = 0;
    std::uint64_t size = 0;
};

// The copy the progress window shows.
struct CurrentCopy {
    bool active = false;
    bool sending = false; // to the remote computer
    std::string name;
    std::uint64_t length = 0, offset = 0;
};

class FileManager {
public:
    FileManager(HostaroLink& link, FileManagerHost& host, std::string localDir);

    // --- state the window shows and edits
    int privilege() const { return link_.privilege(); }
    const Listing& remote() const { return remote_; }
    const LocalListing& local() const { return local_; }
    const std::string& localDir() const { return localDir_; }
    std::string localPattern = "*.*", localExcept;
    std::string remotePattern = "*.*", remoteExcept;
    std::set<std::string> localSelected, remoteSelected;
    std::string localDirSelected, remoteDirSelected; // an entry of a directory list
    CopyOptions options;
    const CurrentCopy& currentCopy() const { return copy_; }
    const LinkProgress& linkProgress() const { return link_.progress(); }
    const std::optional<FileFacts>& info() const { return info_; }
    // Names from the remote refused as local names (a path, a drive, "..").
    int refusedNames() const { return refused_; }

    // --- jobs (false while another runs)
    bool running() const { return job_.valid() && !job_.done(); }
    int lastResult() const { return lastResult_; }
    bool open(); // the first remote listing
    bool relistRemote();
    bool changeRemoteDir(const std::string& entry); // "..", a name
    bool changeRemoteDrive(int drive);              // 0 = A
    bool selectRemote();
    bool copy(Side from);
    bool deleteSelected();
    bool renameRemote(const std::string& from, const std::string& to);
    bool makeRemoteDir(const std::string& name);
    bool remoteInfo(const std::string& name);

    // --- this computer (immediate)
    void refreshLocal();
    bool changeLocalDir(const std::string& entry);
    void selectLocal();
    bool renameLocal(const std::string& from, const std::string& to);
    bool makeLocalDir(const std::string& name);
    bool localInfo(const std::string& name);

    // --- driving
    // Resumes the job when the link has finished the operation it waits for.
    void service();
    void cancel(bool keep);
    void carrierLost();

    // Awaiting one link operation (started by the caller just before).
    struct LinkWait {
        FileManager& fm;
        int preset = -1; // the result when the operation was never started
        bool await_ready() const noexcept { return preset >= 0 || !fm.link_.busy(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { fm.waiting_ = h; }
        int await_resume() const noexcept { return preset >= 0 ? preset : fm.link_.result(); }
    };

private:
    bool startJob(Task t);
    LinkWait command(PacketType type, std::vector<std::uint8_t> data);
    Task listRemote(); // fills remote_ with the remote pattern
    Task remoteNamesMatching(std::string pattern, std::set<std::string>& names);
    Task changeRemotePath(std::string path);
    Task remoteFacts(std::string name, FileFacts& out);
    Task relistJob();
    Task changeDirJob(std::string path);
    Task selectRemoteJob();
    Task deleteJob();
    Task renameJob(std::string from, std::string to);
    Task makeDirJob(std::string name);
    Task infoJob(std::string name);
    Task openJob();

    // Copying (file_manager_copy.cpp).
    Task copyJob(Side from);
    Task copyFiles(Side from, std::vector<std::string> names);
    Task putOne(std::string name);
    Task getOne(std::string name);
    Task putFile(std::string name, FileFacts local, std::uint64_t offset);
    Task getFile(std::string name, FileFacts remote, std::uint64_t offset);
    Task walk(Side from, int depth);
    Task enterDestination(Side from, std::string name, bool& entered);
    Task leaveBoth(Side from);
    std::vector<std::string> sourceSubdirs(Side from) const;
    std::vector<std::string> selectedOn(Side from) const;
    bool enterLocal(const std::string& name);
    Task selectAllOnJob(Side from);

    std::string localPath(const std::string& name) const { return localDir_ + "/" + name; }
    std::string remoteChild(const std::string& entry) const;

    HostaroLink& link_;
    FileManagerHost& host_;
    std::string localDir_;
    std::string localRoot_; // the walk never leaves the directory a copy started in
    LocalListing local_;
    Listing remote_;
    Task job_;
    std::coroutine_handle<> waiting_;
    bool cancelled_ = false;
    int lastResult_ = 0;
    int refused_ = 0;
    CurrentCopy copy_;
    std::optional<FileFacts> info_;
};

} // namespace telvora::pctopc
