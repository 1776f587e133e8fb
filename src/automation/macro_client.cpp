/*
 * Wires an Engine into a macro::Interpreter. Each DDE keyword becomes a built-in that forwards its
 * arguments to the matching engine client call, together with the operand word where the result
 * goes. The built-in then returns Suspend, so the macro waits until the engine completes the call.
 * The interpreter's end listener reports the macro's end to the engine, and the engine's hot-link
 * callback switches the string watch on or off. Both objects are captured by reference.
 */
#include "automation/macro_client.h"

namespace telvora::automation {
namespace {

using macro::BuiltinCall;
using macro::Op;
using macro::StepResult;

// The word the keyword's result goes to, written when the answer comes.
std::uint16_t resultWord(const BuiltinCall& c) {
    // The result word is the keyword's last operand. For a signature of four operands it is
    // operands[3].
    const auto* operands = static_cast<const std::uint16_t*>(c.site());
    return operands[macro::kOpTable[std::size_t(c.opcode())].signature.size() - 1];
}

// The variable a keyword fills later (DDEREQ(, DDEADVISE(); 0 for a constant.
std::uint16_t variableWord(const BuiltinCall& c, int i) {
    const std::uint16_t w = static_cast<const std::uint16_t*>(c.site())[i];
    // A word with its top bit set, or below 3, gives 0: no variable to fill.
    return (w & 0x8000) || w < 3 ? 0 : w;
}

void refreshStringWatch(macro::Interpreter& in, Engine& e) {
    // With no hot links, the watch is removed and string assignments are no longer reported.
    if (e.hotLinks() == 0)
        in.setStringWatch(nullptr);
    else
        in.setStringWatch([&e](std::uint16_t w, std::string_view v) { e.variableChanged(w, v); });
}

} // namespace

std::optional<std::int32_t> InterpreterAccess::intVariable(std::string_view name) const {
    // An unknown name gives nullopt instead of a value read through the interpreter.
    if (!in_.hasIntVariable(name)) return std::nullopt;
    return in_.intVariable(std::string(name));
}

void connectInterpreter(macro::Interpreter& in, Engine& e) {
    auto& b = in.builtins();
    b.set(Op::DdeInit, [&e](BuiltinCall& c) {
        e.clientInit(c.stringArg(0), c.stringArg(1), resultWord(c));
        return StepResult::Suspend;
    });
    b.set(Op::DdeExec, [&e](BuiltinCall& c) {
        e.clientExec(c.intArg(0), c.stringArg(1), resultWord(c));
        return StepResult::Suspend;
    });
    b.set(Op::DdeReq, [&e](BuiltinCall& c) {
        e.clientRequest(c.intArg(0), variableWord(c, 1), c.stringArg(2), resultWord(c));
        return StepResult::Suspend;
    });
    b.set(Op::DdePoke, [&e](BuiltinCall& c) {
        e.clientPoke(c.intArg(0), c.stringArg(1), c.stringArg(2), resultWord(c));
        return StepResult::Suspend;
    });
    b.set(Op::DdeAdvise, [&e](BuiltinCall& c) {
        e.clientAdvise(c.intArg(0), variableWord(c, 1), c.stringArg(2), resultWord(c));
        return StepResult::Suspend;
    });
    b.set(Op::DdeUnadvise, [&e](BuiltinCall& c) {
        e.clientUnadvise(c.intArg(0), c.stringArg(1), resultWord(c));
        return StepResult::Suspend;
    });
    b.set(Op::DdeTerm, [&e](BuiltinCall& c) {
        // DDETERM( passes no result word but still suspends the macro until the engine resumes it.
        e.clientTerminate(c.intArg(0));
        return StepResult::Suspend;
    });
    in.addEndListener([&e] { e.macroEnded(); });
    e.onHotLinksChanged = [&in, &e] { refreshStringWatch(in, e); };
}

} // namespace telvora::automation
