// PCTOPC( for macros, registered with the PC-to-PC link it drives: one operation of the PC-to-PC link a macro's session holds (copy
// either way with the resume rules, file facts, change, current, rename, delete, make and
// remove directory, a listing read entry by entry). An operation runs over ticks: the
// instruction is tried again until the link has finished, so the window stays live.
#pragma once
#include "dialogs/ui/built_dialog.h"
#include "macro/builtins.h"
#include "pctopc/copy_dialogs.h"
#include "pctopc/file_manager.h"
#include "pctopc/listing.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace telvora::macro {
class Interpreter;
}

namespace telvora::pctopc::ui {

// The link as the session holds it for macros.
struct MacroLink {
    // The logged-on link a macro may use, or nullptr.
    std::function<HostaroLink*()> link;
    // The session is logging on: an operation waits for the link.
    std::function<bool()> loggingOn;
    QWidget* owner = nullptr; // of the copy progress window
};

class MacroBuiltins : public FileManagerHost {
public:
    MacroBuiltins(macro::Interpreter& interpreter, MacroLink link);
    ~MacroBuiltins() override;

    // After every step of the link and when it ends: a waiting operation goes on.
    void linkStepped();

private:
    macro::StepResult run(macro::BuiltinCall& call);
    macro::StepResult start(macro::BuiltinCall& call, HostaroLink& link);
    macro::StepResult finish(macro::BuiltinCall& call, HostaroLink& link);
    macro::StepResult startCopy(macro::BuiltinCall& call, HostaroLink& link);
    void nextOfListing(macro::BuiltinCall& call);
    void closeProgress();

    // A macro is never asked: a file that is there already is replaced only by the super
    // user's copy (as with "Replace Existing Files"), and failures come back as results.
    bool ask(int, std::string_view) override { return false; }
    void show(int, std::string_view) override {}

    macro::Interpreter& interpreter_;
    MacroLink link_;
    const void* site_ = nullptr; // the instruction whose operation is under way
    int operation_ = -1;
    bool waiting_ = false; // the instruction is to be tried again when the link moves
    std::unique_ptr<FileManager> copier_;
    // A copy with a non-zero value shows the progress window; its buttons cancel the copy.
    CopyProgressProc progressProc_;
    QPointer<dialogs::BuiltDialog> progress_;
    Listing listing_; // kept by operation 10 for 11 to 13
    std::size_t nextDrive_ = 0, nextSubdir_ = 0, nextFile_ = 0;
};

} // namespace telvora::pctopc::ui
