/*
 * Drives the copy confirmation and copy progress dialogs through DialogItems. In init,
 * ConfirmCopyProc fills the dialog from a CopyPlan. It keeps the subdirectory list in step with
 * its check box, and on OK it stores the chosen options back into the plan. CopyProgressProc
 * forwards the two cancel buttons to a callback, and its static show writes the counters of the
 * running copy.
 */
#include "pctopc/copy_dialogs.h"

#include <algorithm>

namespace telvora::pctopc {

using dialogs::DialogItems;
using dialogs::Notify;

namespace {
// Control ids of the OK and Cancel buttons, also passed to end as the dialog's result.
constexpr int kOk = 1, kCancel = 2;
}

ConfirmCopyProc::ConfirmCopyProc(CopyPlan plan, std::function<bool()> askMove)
    : plan_(std::move(plan)), askMove_(std::move(askMove)) {}

void ConfirmCopyProc::init(DialogItems& items) {
    using namespace confirm_id;
    items.setText(Direction, plan_.from == Side::Remote
                                 ? "Transfer Files from - \"REMOTE\"-to-\"THIS\" - Computer"
                                 : "Transfer Files from - \"THIS\"-to-\"REMOTE\" - Computer");
    items.setText(SourcePath, plan_.sourcePath);
    items.setText(DestinationPath, plan_.destinationPath);
    items.setListItems(Files, plan_.files);
    const CopyOptions& o = plan_.options;
    items.setChecked(IncludeSubdirs, o.includeSubdirs);
    items.setChecked(CreateSubdirs, o.createSubdirs);
    items.setChecked(Replace, o.replace);
    items.setChecked(Move, o.move);
    // The options are the super user's.
    for (int id : {IncludeSubdirs, CreateSubdirs, Replace, Move})
        items.setEnabled(id, plan_.privilege >= 3);
    showDirectories(items);
}

// The directory list follows the check box.
void ConfirmCopyProc::showDirectories(DialogItems& items) const {
    const bool on = items.checked(confirm_id::IncludeSubdirs);
    items.setListItems(confirm_id::Directories, on ? plan_.subdirs : std::vector<std::string>{});
    items.setVisible(confirm_id::DirectoriesLabel, on);
    items.setVisible(confirm_id::Directories, on);
}

void ConfirmCopyProc::command(DialogItems& items, int id, Notify what) {
    using namespace confirm_id;
    if (what != Notify::Clicked) return;
    switch (id) {
    case IncludeSubdirs: showDirectories(items); break;
    case Move:
        // Ticking Move asks first; with no callback, or on a No answer, the box is unticked again.
        if (items.checked(Move) && !(askMove_ && askMove_())) items.setChecked(Move, false);
        break;
    case kOk:
        plan_.options = CopyOptions{items.checked(IncludeSubdirs), items.checked(CreateSubdirs),
                                    items.checked(Replace), items.checked(Move)};
        // Applied again on OK, so a user below privilege 3 always gets default options whatever
        // the boxes show.
        if (plan_.privilege < 3) plan_.options = {};
        items.end(kOk);
        break;
    case kCancel: items.end(kCancel); break;
    default: break;
    }
}

void CopyProgressProc::command(DialogItems&, int id, Notify what) {
    if (what != Notify::Clicked || !cancel_) return;
    if (id == progress_id::CancelDiscard) cancel_(false);
    if (id == progress_id::CancelKeep) cancel_(true);
}

int CopyProgressProc::show(DialogItems& items, const CurrentCopy& c, const LinkProgress& p) {
    using namespace progress_id;
    // The copy's starting offset plus what the link has moved in this transfer.
    const std::uint64_t done = c.offset + p.bytesDone;
    items.setText(Direction, c.sending ? "Sending:" : "Receiving:");
    items.setText(Name, c.name);
    items.setText(Length, std::to_string(c.length));
    items.setText(Done, std::to_string(done));
    items.setText(Blocks, std::to_string(p.blockCount));
    items.setText(Errors, std::to_string(p.errorCount));
    // An empty file counts as complete instead of being divided by zero.
    if (c.length == 0) return 100;
    // Capped at the length so an overshoot shows 100; example: 2500 of 10000 bytes gives 25.
    return static_cast<int>(std::min<std::uint64_t>(done, c.length) * 100 / c.length);
}

} // namespace telvora::pctopc
