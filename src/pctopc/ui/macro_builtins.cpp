/*
 * Carries out the macro language's PcToPc builtin over the host link. Each call either finishes at
 * once or sends one command and returns Retry, and linkStepped() resumes the interpreter, which
 * comes back to the same call. The first visit starts the operation and records the call site in
 * site_; the revisit at that site reads the reply into the call's arguments and result. Copies run
 * through a private FileManager with this object as its host, and a List reply is kept so later
 * Next operations can hand out drives, subdirectories and files one at a time.
 */
#include "pctopc/ui/macro_builtins.h"

#include "macro/interpreter.h"
#include "pctopc/results.h"
#include "platform/dos_names.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace telvora::pctopc::ui {

namespace {

using macro::StepResult;

// These are the values of the macro's first integer argument. Rename to RemoveDir must stay
// consecutive, because start indexes kTypes by operation_ minus Rename.
enum Operation {
    CopyFromRemote = 0,
    CopyToRemote = 1,
    FileTime = 2,
    FileSize = 3,
    ChangeDir = 4,
    CurrentDir = 5,
    Rename = 6,
    Delete = 7,
    MakeDir = 8,
    RemoveDir = 9,
    List = 10,
    NextDrive = 11,
    NextSubdir = 12,
    NextFile = 13,
};

constexpr int kRefused = 1; // below the privilege the operation needs

// Text the remote sent, up to its NUL, never more than a macro string holds.
std::string remoteText(const std::vector<std::uint8_t>& d) {
    // A reply with no NUL is taken whole, up to the 255 cap.
    const auto end = std::find(d.begin(), d.end(), std::uint8_t{0});
    std::string s(d.begin(), end);
    if (s.size() > 255) s.resize(255);
    return s;
}

// The same 255 cap that remoteText keeps.
std::string cut(std::string_view s) {
    return std::string(s.substr(0, 255));
}

} // namespace

// Registers run() as the PcToPc builtin; the interpreter calls it on the first visit and on each
// retry.
MacroBuiltins::MacroBuiltins(macro::Interpreter& interpreter, MacroLink link)
    : interpreter_(interpreter), link_(std::move(link)), progressProc_([this](bool keep) {
          if (copier_ && copier_->running()) copier_->cancel(keep);
      }) {
    interpreter_.builtins().set(macro::Op::PcToPc,
                                [this](macro::BuiltinCall& call) { return run(call); });
}

MacroBuiltins::~MacroBuiltins() {
    closeProgress();
}

void MacroBuiltins::closeProgress() {
    if (progress_) progress_->close();
    progress_ = nullptr;
}

// Called on each link step: it services the copier, redraws progress, and resumes the interpreter
// only when a call waits, clearing the flag first so that a step resumes it once.
void MacroBuiltins::linkStepped() {
    if (copier_) copier_->service();
    if (progress_ && copier_ && copier_->currentCopy().active)
        CopyProgressProc::show(*progress_, copier_->currentCopy(), copier_->linkProgress());
    if (!waiting_) return;
    waiting_ = false;
    interpreter_.resume();
}

StepResult MacroBuiltins::run(macro::BuiltinCall& call) {
    HostaroLink* link = link_.link();
    // mine is true when this visit is the retry of the call whose command is out.
    const bool mine = site_ == call.site();
    if (!link) {
        site_ = nullptr;
        closeProgress();
        // Losing the link drops any copy and its progress window; with site_ cleared, a waiting
        // call starts over once the link returns.
        copier_.reset();
        if (!link_.loggingOn()) return StepResult::Next; // no link: nothing is done
        waiting_ = true; // the session is logging on: the operation waits for it
        return StepResult::Retry;
    }
    const bool copying = copier_ && copier_->running();
    // Retrying while busy, without restarting, means a command is never sent while another is
    // still out.
    if (link->busy() || copying) { // this operation, or one a macro jump left running
        waiting_ = true;
        return StepResult::Retry;
    }
    if (mine) {
        site_ = nullptr;
        return finish(call, *link);
    }
    return start(call, *link);
}

StepResult MacroBuiltins::start(macro::BuiltinCall& call, HostaroLink& link) {
    operation_ = call.intArg(0);
    const std::string text = cut(call.stringArg(2));
    auto command = [&](PacketType type, std::string_view data) {
        link.command(type, textData(data));
        link.pump();
        site_ = call.site();
        waiting_ = true;
        return StepResult::Retry;
    };
    const int privilege = link.privilege();
    switch (operation_) {
    case CopyFromRemote:
    case CopyToRemote: return startCopy(call, link);
    case FileTime:
    case FileSize: return command(PacketType::FileInfo, text);
    case ChangeDir:
        if (privilege < 2) return call.setResult(kRefused), StepResult::Next;
        return command(PacketType::ChangeDirectory, text);
    case CurrentDir: return command(PacketType::CurrentDirectory, {});
    case Rename:
    case Delete:
    case MakeDir:
    case RemoveDir: {
        if (privilege < 3) return call.setResult(kRefused), StepResult::Next;
        constexpr PacketType kTypes[] = {PacketType::RenameFile, PacketType::DeleteFile,
                                         PacketType::MakeDirectory, PacketType::RemoveDirectory};
        // For example, Delete (7) minus Rename (6) is 1, which selects DeleteFile.
        return command(kTypes[operation_ - Rename], text);
    }
    // The List pattern is cut to 12 characters.
    case List: return command(PacketType::ListDirectory, text.substr(0, 12));
    case NextDrive:
    case NextSubdir:
    case NextFile: nextOfListing(call); return StepResult::Next;
    default: return StepResult::Next; // no such operation: nothing is done
    }
}

// Copies go through the file manager's own rules (skip an identical file, resume a
// shorter one with the same date, the privilege for a replace), so a macro's copy and
// the window's cannot differ. The local side is the current directory.
StepResult MacroBuiltins::startCopy(macro::BuiltinCall& call, HostaroLink& link) {
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    const std::string name = cut(call.stringArg(2));
    // A name that isPlainName rejects, or a failure to read the current directory, gives
    // CannotOpenFile without touching the link.
    if (ec || !isPlainName(name))
        return call.setResult(base::msg::CannotOpenFile), StepResult::Next;
    copier_ = std::make_unique<FileManager>(link, *this, here);
    // Replace is forced on, while the other options keep the FileManager's defaults.
    copier_->options.replace = true;
    const bool toRemote = operation_ == CopyToRemote;
    (toRemote ? copier_->localSelected : copier_->remoteSelected) = {name};
    if (!copier_->copy(toRemote ? Side::Local : Side::Remote)) return StepResult::Next;
    link.pump();
    site_ = call.site();
    waiting_ = true;
    // The progress window opens only when the second argument is non-zero and the copy is still
    // running.
    if (call.intArg(1) != 0 && copier_->running())
        progress_ = dialogs::openBuiltInDialog("PCPCXFFILEL", progressProc_, link_.owner);
    if (!copier_->running()) { // ended at once (nothing to send)
        waiting_ = false;
        site_ = nullptr;
        call.setResult(copier_->lastResult());
        return StepResult::Next;
    }
    return StepResult::Retry;
}

StepResult MacroBuiltins::finish(macro::BuiltinCall& call, HostaroLink& link) {
    if (operation_ == CopyFromRemote || operation_ == CopyToRemote) {
        // With no copier the result reads as kTimedOut.
        call.setResult(copier_ ? copier_->lastResult() : kTimedOut);
        closeProgress();
        copier_.reset();
        return StepResult::Next;
    }
    const int r = link.result();
    const auto& d = link.lastReply().data;
    switch (operation_) {
    // FileTime, FileSize and List return without setting the call's result; only CurrentDir and
    // the default case fall through to setResult.
    case FileTime:
        // The reply's first two 16-bit words are converted as a DOS date and time, and bytes 4 to
        // 7 are read as the 32-bit size; a reply shorter than 8 bytes leaves argument 1 unchanged.
        if (r == kOk && d.size() >= 8)
            if (auto t = platform::fromDosDateTime({getU16(d), getU16({&d[2], 2})}))
                call.setIntArg(1, static_cast<std::int32_t>(*t));
        return StepResult::Next;
    case FileSize:
        if (r == kOk && d.size() >= 8)
            call.setIntArg(1, static_cast<std::int32_t>(getU32({&d[4], 4})));
        return StepResult::Next;
    case CurrentDir:
        if (r == kOk) call.setStringArg(2, remoteText(d));
        break;
    case List:
        if (r == kOk) {
            listing_ = parseListing(link.replyData());
            // A new listing restarts all three Next counters.
            nextDrive_ = nextSubdir_ = nextFile_ = 0;
        }
        return StepResult::Next;
    default: break;
    }
    call.setResult(r);
    return StepResult::Next;
}

void MacroBuiltins::nextOfListing(macro::BuiltinCall& call) {
    std::string out;
    switch (operation_) {
    case NextDrive:
        if (nextDrive_ < listing_.drives.size()) {
            const int drive = listing_.drives[nextDrive_++];
            // Drive 0 gives "A" and drive 2 gives "C"; a number outside 0 to 25 gives an empty
            // string but still advances the counter.
            if (drive >= 0 && drive < 26) out = std::string(1, static_cast<char>(drive + 65));
        }
        break;
    case NextSubdir:
        if (nextSubdir_ < listing_.subdirs.size()) out = listing_.subdirs[nextSubdir_++];
        break;
    default:
        if (nextFile_ < listing_.files.size()) out = listing_.files[nextFile_++];
        break;
    }
    // Past the end of the list, the string argument is set empty.
    call.setStringArg(2, cut(out));
}

} // namespace telvora::pctopc::ui
