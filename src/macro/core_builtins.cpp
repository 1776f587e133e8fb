// The core built-ins' owner: registration, the tick's share of long file work, the end of
// a macro, and CALL(.
#include "macro/core_builtins.h"

#include "macro/file_jobs.h"
#include "macro/interpreter.h"
#include "macro/macro_files.h"

namespace telvora::macro {

namespace {

constexpr int kNoExternalFunctions = 4090; // "External functions not supported"

} // namespace

CoreBuiltins::CoreBuiltins(Interpreter& in)
    : in_(in), files_(std::make_unique<MacroFiles>()), jobs_(std::make_unique<FileJobs>()) {
    Builtins& b = in.builtins();
    registerStringBuiltins(b);
    registerNumberBuiltins(b);
    registerTimeBuiltins(b);
    registerFileBuiltins(b, *this);
    registerDirectoryBuiltins(b, *this);
    registerClipboardBuiltins(b, *this);
    registerCallBuiltin(b, *this);
}

CoreBuiltins::~CoreBuiltins() = default;

void CoreBuiltins::tick() {
    if (jobs_->tick()) in_.resume(); // the waiting instruction takes the result
}

void CoreBuiltins::macroEnded() {
    jobs_->dropAll();
    files_->closeAll();
    callWarningShown = false;
}

// CALL(name$, ...): code from a user's library is never loaded into the program. A name
// without "|" names no function and does nothing; with one, the call takes the path of a
// library that cannot be loaded (the result is left unchanged) and the user is told once
// per macro run.
void registerCallBuiltin(Builtins& b, CoreBuiltins& core) {
    b.set(Op::Call, [&core](BuiltinCall& c) {
        if (c.stringArg(0).find('|') == std::string_view::npos) return StepResult::Next;
        if (!core.callWarningShown) {
            core.callWarningShown = true;
            core.interpreter().message(kNoExternalFunctions);
        }
        return StepResult::Next;
    });
}

} // namespace telvora::macro
