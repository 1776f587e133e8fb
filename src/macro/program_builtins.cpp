// The program-driving built-ins: registration and the handlers, grouped by what they touch.
#include "macro/program_builtins.h"

#include "base/message_ids.h"
#include "comm/control_notation.h"
#include "macro/interpreter.h"
#include "macro/session_index.h"
#include "macro/var_save_file.h"

namespace telvora::macro {

namespace {

// True for 0 to count-1 only. A negative index such as -1 is rejected, so getters read 0 or "" and
// putters do nothing.
bool inRange(std::int32_t n, int count) {
    return n >= 0 && n < count;
}

} // namespace

// Default road: control notation is expanded and the bytes go out through send(); an empty
// expansion sends nothing.
void MacroProgram::sendControlText(std::string_view text) {
    const comm::ExpandedText t = comm::ExpandControlNotation(text);
    if (!t.bytes.empty()) send(t.bytes);
}

// Every handler is registered on the interpreter's builtins table and captures this, so this
// object must outlive the interpreter's use of them.
ProgramBuiltins::ProgramBuiltins(Interpreter& in) : in_(in) {
    Builtins& b = in.builtins();
    registerSettings(b);
    registerVariables(b);
    registerLine(b);
    registerTexts(b);
    registerSession(b);
    registerWindows(b);
    registerTerminal(b);
    registerTransfers(b);
    registerPackets(b);
    registerDialogs(b);
}

std::string ProgramBuiltins::varSavePath() const {
    // An empty configured path falls back to varSaveFilePath().
    return varSavePath_.empty() ? varSaveFilePath() : varSavePath_;
}

void ProgramBuiltins::tick() {
    // Notes a transfer's end even when no XFER? ran meanwhile. Seeing it running sets
    // sawTransfer_, and seeing it stopped turns that into resultUnread_, so XFER? still reports
    // the result once.
    if (program_ && program_->transferRunning()) {
        sawTransfer_ = true;
    } else if (sawTransfer_) {
        sawTransfer_ = false;
        resultUnread_ = true;
    }
    if (!sendWaiting_) return;
    // A SEND( stays suspended while a started session's port holds output. With no program or no
    // started session it resumes at once.
    if (program_ && program_->sessionStarted() && program_->outputWaiting() > 0) return;
    sendWaiting_ = false;
    in_.resume();
}

// What a macro set up for itself ends with it: the held stream goes back to the terminal,
// the Macro toggle and the dialogs work again, an answer still to come is dropped.
void ProgramBuiltins::macroEnded() {
    sendWaiting_ = false;
    // Any answer stamped with the ended macro's serial now carries an older number.
    ++macroSerial_;
    if (pending_ && program_) program_->closeDialogs();
    pending_.reset();
    // Read before packets_ is reset, because the reset clears packets_.open.
    const bool held = trap_ || packets_.open;
    packets_ = PacketChannel{};
    sawTransfer_ = resultUnread_ = false;
    if (!program_) return;
    // Only what this macro changed is undone: the held stream, the Macro toggle and disabled
    // dialogs.
    if (held) program_->holdReceived(false);
    if (haltLocked_) program_->enableToggle(base::Toggle::Macro, true);
    if (dialogsOff_) program_->setDialogsDisabled(false);
    trap_ = haltLocked_ = dialogsOff_ = false;
}

std::optional<PendingAnswer> ProgramBuiltins::answerFor(BuiltinCall& c, StepResult& wait,
                                                        const std::function<void()>& ask) {
    // Retry makes the interpreter step this instruction again. The first call at a site, or at a
    // different site, asks and returns nothing; later calls return nothing until done() marks the
    // answer, then hand it over and clear pending_.
    wait = StepResult::Retry;
    if (!pending_ || pending_->site != c.site()) {
        // Without attention nothing is asked, and the instruction is simply retried.
        if (!in_.ensureAttention()) return std::nullopt;
        pending_.emplace();
        pending_->site = c.site();
        pending_->macro = macroSerial_;
        ask();
    }
    // An ask whose done() runs at once, as MacroProgram's defaults do, is answered on this same
    // call.
    if (!pending_ || !pending_->answered) return std::nullopt;
    PendingAnswer a = std::move(*pending_);
    pending_.reset();
    return a;
}

// Indexes outside the tables, and a macro run without a program, read 0 or "".
void ProgramBuiltins::registerSettings(Builtins& b) {
    b.set(Op::GetSessInt, [this](BuiltinCall& c) {
        std::optional<int> v;
        if (program_)
            v = getSessionInt(program_->sessionRecord(), program_->programSettings(), c.intArg(0));
        c.setResult(v.value_or(0));
        return StepResult::Next;
    });
    b.set(Op::PutSessInt, [this](BuiltinCall& c) {
        // programSettingsChanged() is called only when putSessionInt returns true.
        if (program_ && putSessionInt(program_->sessionRecord(), program_->programSettings(),
                                      c.intArg(0), c.intArg(1)))
            program_->programSettingsChanged();
        return StepResult::Next;
    });
    b.set(Op::GetSessStr, [this](BuiltinCall& c) {
        std::optional<std::string> v;
        if (program_)
            v = getSessionStr(program_->sessionRecord(), program_->programSettings(), c.intArg(0));
        c.setResult(v.value_or(std::string()));
        return StepResult::Next;
    });
    b.set(Op::PutSessStr, [this](BuiltinCall& c) {
        if (program_ && putSessionStr(program_->sessionRecord(), program_->programSettings(),
                                      c.intArg(0), c.stringArg(1)))
            program_->programSettingsChanged();
        return StepResult::Next;
    });
}

void ProgramBuiltins::registerVariables(Builtins& b) {
    b.set(Op::GetGlobalInt, [this](BuiltinCall& c) {
        const std::int32_t n = c.intArg(0);
        // The size_t cast comes after the range check, so n is never negative there.
        c.setResult(inRange(n, kGlobalInts) ? globalInts[std::size_t(n)] : 0);
        return StepResult::Next;
    });
    b.set(Op::PutGlobalInt, [this](BuiltinCall& c) {
        const std::int32_t n = c.intArg(0);
        if (inRange(n, kGlobalInts)) globalInts[std::size_t(n)] = c.intArg(1);
        return StepResult::Next;
    });
    b.set(Op::GetGlobalStr, [this](BuiltinCall& c) {
        const std::int32_t n = c.intArg(0);
        c.setResult(inRange(n, kGlobalStrings) ? globalStrings[std::size_t(n)] : std::string());
        return StepResult::Next;
    });
    b.set(Op::PutGlobalStr, [this](BuiltinCall& c) {
        const std::int32_t n = c.intArg(0);
        if (inRange(n, kGlobalStrings))
            globalStrings[std::size_t(n)] = std::string(c.stringArg(1).substr(0, 255));
        return StepResult::Next;
    });
    b.set(Op::SaveVars, [this](BuiltinCall& c) {
        const std::string path = varSavePath();
        const VarSaveError e =
            saveVars(path, c.interpreter().intSlots(), c.interpreter().stringStore());
        // Failures become messages, and the macro goes on to the next instruction either way.
        if (e == VarSaveError::CannotOpen) c.interpreter().message(base::msg::CannotOpenFile, path);
        if (e == VarSaveError::NoSpace) c.interpreter().message(base::msg::DiskFull, path);
        return StepResult::Next;
    });
    b.set(Op::RestoreVars, [this](BuiltinCall& c) {
        Interpreter& in = c.interpreter();
        const std::string path = varSavePath();
        const VarSaveError e = restoreVars(path, in.intSlots(), in.stringStore());
        // afterStoreRestored() runs only on full success; any other error is reported as a read
        // error.
        if (e == VarSaveError::None)
            in.afterStoreRestored();
        else
            in.message(base::msg::ReadError, path);
        return StepResult::Next;
    });
}

// SEND( writes through the program's ordered sender and then waits, suspended, until
// the port has taken it all: a peer holding XOFF holds the macro, never the window.
void ProgramBuiltins::registerLine(Builtins& b) {
    b.set(Op::Send, [this](BuiltinCall& c) {
        // Nothing is sent without a started session, or while a transfer or dialog has the line.
        if (!program_ || !program_->sessionStarted() || !program_->terminalIdle())
            return StepResult::Next;
        program_->sendControlText(c.stringArg(0));
        if (program_->outputWaiting() == 0) return StepResult::Next;
        // tick() resumes the macro once outputWaiting() reaches 0.
        sendWaiting_ = true;
        return StepResult::Suspend;
    });
    b.set(Op::OnlineQ, [this](BuiltinCall& c) {
        // With no program the status reads 3, failed or disconnected.
        c.setResult(program_ ? program_->connectionStatus() : 3);
        return StepResult::Next;
    });
    // 1 while a transfer runs; once it has ended its result code, read once, then 0.
    b.set(Op::XferQ, [this](BuiltinCall& c) {
        if (program_ && program_->transferRunning()) {
            sawTransfer_ = true;
            c.setResult(1);
        } else if (sawTransfer_ || resultUnread_) {
            c.setResult(program_ ? program_->transferResult() : 0);
            // Clearing both flags makes the result readable once; the next XFER? reads 0.
            sawTransfer_ = resultUnread_ = false;
        } else {
            c.setResult(0);
        }
        return StepResult::Next;
    });
}

void ProgramBuiltins::registerTexts(Builtins& b) {
    b.set(Op::Step, [](BuiltinCall& c) {
        Interpreter& in = c.interpreter();
        // The hook is called only in debug mode 1 and only when it is set.
        if (in.debugMode() == 1 && in.hooks().stepRequested) in.hooks().stepRequested();
        return StepResult::Next;
    });
    b.set(Op::StatusLine, [this](BuiltinCall& c) {
        if (program_) program_->setStatusLine(c.stringArg(0));
        return StepResult::Next;
    });
    b.set(Op::StatusLineQ, [this](BuiltinCall& c) {
        c.setResult(program_ ? program_->statusLine() : std::string());
        return StepResult::Next;
    });
    // The handler keeps the pointer, not a copy, so s must outlive the registration, as the
    // constants passed below do.
    auto text = [](const char* s) {
        return [s](BuiltinCall& c) {
            c.setResult(std::string_view(s));
            return StepResult::Next;
        };
    };
    b.set(Op::TelvoraVerQ, text(kProgramVersion));
    b.set(Op::WinVerQ, text(kWindowsVersion));
    b.set(Op::DosVerQ, text(kDosVersion));
    // Reserved: accepted, and the result (where there is one) stays as it was.
    auto nothing = [](BuiltinCall&) { return StepResult::Next; };
    // These keywords parse and run without effect, so macros that use them still run.
    for (Op op : {Op::CopyCapt, Op::CopyTxt, Op::NextLine, Op::Input, Op::TelDir})
        b.set(op, nothing);
}

} // namespace telvora::macro
