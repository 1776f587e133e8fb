// Sessions and the program from a macro: START, STOP, NEW, OPEN(, SAVEAS(, CLOSE, SYSTEM,
// ACTIVATESESS, CAPTURE(, PRINTER(, MACROHALT( and DIAL(.
#include "macro/interpreter.h"
#include "macro/program_builtins.h"

namespace telvora::macro {

namespace {

using R = StepResult;

// A session file a macro names stays in the session directory: no directory part.
bool plainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name != "." && name != "..";
}

} // namespace

void ProgramBuiltins::registerSession(Builtins& b) {
    b.set(Op::Start, [this](BuiltinCall&) {
        if (program_ && !program_->sessionStarted() && program_->toggleEnabled(base::Toggle::Start))
            program_->startSession();
        return R::Next;
    });
    b.set(Op::Stop, [this](BuiltinCall&) {
        if (program_ && program_->sessionStarted()) program_->pressToggle(base::Toggle::Start);
        return R::Next;
    });
    b.set(Op::New, [this](BuiltinCall&) {
        if (program_ && !program_->sessionStarted()) program_->newSession();
        return R::Next;
    });
    b.set(Op::Open, [this](BuiltinCall& c) {
        if (!program_) return R::Next;
        if (program_->sessionStarted()) {
            c.setResult(1);
            return R::Next;
        }
        c.setResult(plainName(c.stringArg(0))
                        ? program_->openSession(c.stringArg(0), c.stringArg(1), c.intArg(2))
                        : 3);
        return R::Next;
    });
    b.set(Op::SaveAs, [this](BuiltinCall& c) {
        c.setResult(program_ && plainName(c.stringArg(0)) && program_->saveSessionAs(c.stringArg(0))
                        ? 1
                        : 0);
        return R::Next;
    });
    b.set(Op::Close, [this](BuiltinCall&) {
        if (program_) program_->closeProgram();
        return R::Next;
    });
    b.set(Op::System, [this](BuiltinCall&) {
        if (program_) program_->writeProgramSettings();
        return R::Next;
    });
    b.set(Op::ActivateSess, [this](BuiltinCall&) {
        if (program_ && program_->sessionStarted()) program_->activateSession();
        return R::Next;
    });
    // CAPTURE(1) also locks the toggle, so the user cannot end the macro's capture;
    // CAPTURE(0) unlocks it first, or its own press would be refused.
    b.set(Op::Capture, [this](BuiltinCall& c) {
        if (!program_ || !program_->sessionStarted()) return R::Next;
        const bool on = program_->toggleOn(base::Toggle::Capture);
        if (c.intArg(0) == 0 && on) {
            program_->enableToggle(base::Toggle::Capture, true);
            program_->pressToggle(base::Toggle::Capture);
        }
        if (c.intArg(0) == 1 && !on) {
            program_->pressToggle(base::Toggle::Capture);
            program_->enableToggle(base::Toggle::Capture, false);
        }
        return R::Next;
    });
    b.set(Op::Printer, [this](BuiltinCall& c) {
        if (!program_) return R::Next;
        const bool on = program_->toggleOn(base::Toggle::Printer);
        if ((c.intArg(0) == 0 && on) || (c.intArg(0) == 1 && !on))
            program_->pressToggle(base::Toggle::Printer);
        return R::Next;
    });
    b.set(Op::MacroHalt, [this](BuiltinCall& c) {
        if (!program_) return R::Next;
        haltLocked_ = c.intArg(0) != 0;
        program_->enableToggle(base::Toggle::Macro, !haltLocked_);
        return R::Next;
    });
    // The number given is dialled (the session's own when it is empty): a started session
    // dials it on the open line, otherwise the session starts with it.
    b.set(Op::Dial, [this](BuiltinCall& c) {
        if (!program_ || (program_->sessionStarted() && !program_->terminalIdle())) return R::Next;
        program_->dial(c.stringArg(0));
        return R::Next;
    });
}

} // namespace telvora::macro
