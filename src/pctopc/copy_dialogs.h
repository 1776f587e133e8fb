// The two dialogs of a copy in the file manager, as procedures over DialogItems: the
// confirmation before it ("XFCONFIRM": direction, paths, what goes, the copy options) and
// the progress window while it runs ("PCPCXFFILEL": counters and the two cancel buttons).
#pragma once
#include "dialogs/dialog_items.h"
#include "pctopc/file_manager.h"

#include <functional>
#include <string>
#include <vector>

namespace telvora::pctopc {

namespace confirm_id {
inline constexpr int Direction = 401, SourcePath = 402, DestinationPath = 403, Files = 404,
                     DirectoriesLabel = 405, Directories = 406, IncludeSubdirs = 407,
                     CreateSubdirs = 408, Replace = 409, Move = 410;
}

struct CopyPlan {
    Side from = Side::Remote;
    std::string sourcePath, destinationPath;
    std::vector<std::string> files;   // the selected files
    std::vector<std::string> subdirs; // the source side's subdirectories
    int privilege = 0;
    CopyOptions options;
};

class ConfirmCopyProc : public dialogs::DialogProcedure {
public:
    // askMove puts the move question; the option is set only on Yes.
    ConfirmCopyProc(CopyPlan plan, std::function<bool()> askMove);

    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;
    // The options as OK stored them (the plan's until then).
    const CopyOptions& options() const { return plan_.options; }

private:
    void showDirectories(dialogs::DialogItems& items) const;

    CopyPlan plan_;
    std::function<bool()> askMove_;
};

namespace progress_id {
inline constexpr int Direction = 122, Name = 305, Length = 121, Done = 306, Blocks = 301,
                     Errors = 300, Bar = 302, CancelDiscard = 2, CancelKeep = 3;
}

class CopyProgressProc : public dialogs::DialogProcedure {
public:
    // cancel(keep): the user stopped the copy, keeping the partial file or not.
    explicit CopyProgressProc(std::function<void(bool keep)> cancel) : cancel_(std::move(cancel)) {}

    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;
    // The counters of the running copy; the percentage done (0..100).
    static int show(dialogs::DialogItems& items, const CurrentCopy& c, const LinkProgress& p);

private:
    std::function<void(bool)> cancel_;
};

} // namespace telvora::pctopc
