// The terminal and the received stream from a macro: CLEAR, PASTETEXT, PRINT(, LPRINT(,
// ADD(, MACROTRAP( and NEXTCHAR?. Texts pass through control-notation expansion first.
#include "comm/control_notation.h"
#include "macro/interpreter.h"
#include "macro/program_builtins.h"

namespace telvora::macro {

namespace {
using R = StepResult;
}

void ProgramBuiltins::registerTerminal(Builtins& b) {
    b.set(Op::Clear, [this](BuiltinCall&) {
        if (program_) program_->clearScreen();
        return R::Next;
    });
    b.set(Op::PasteText, [this](BuiltinCall&) {
        if (program_) program_->pasteClipboard();
        return R::Next;
    });
    b.set(Op::Print, [this](BuiltinCall& c) {
        if (program_) program_->display(comm::ExpandControlNotation(c.stringArg(0)).bytes);
        return R::Next;
    });
    b.set(Op::LPrint, [this](BuiltinCall& c) {
        if (program_ && program_->toggleOn(base::Toggle::Printer))
            program_->printText(comm::ExpandControlNotation(c.stringArg(0)).bytes);
        return R::Next;
    });
    b.set(Op::Add, [this](BuiltinCall& c) {
        if (program_ && program_->toggleOn(base::Toggle::Capture))
            program_->captureText(comm::ExpandControlNotation(c.stringArg(0)).bytes);
        return R::Next;
    });
    b.set(Op::MacroTrap, [this](BuiltinCall& c) {
        if (!program_) return R::Next;
        trap_ = c.intArg(0) != 0;
        holdReceived();
        return R::Next;
    });
    b.set(Op::NextCharQ, [this](BuiltinCall& c) {
        c.setResult(program_ ? program_->readHeld(1) : std::string());
        return R::Next;
    });
}

// The stream is held while MACROTRAP( or an open packet channel asks for it.
void ProgramBuiltins::holdReceived() {
    program_->holdReceived(trap_ || packets_.open);
}

} // namespace telvora::macro
