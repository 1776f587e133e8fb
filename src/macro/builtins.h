// The dispatch table for built-in statements and functions. The interpreter core runs the
// language's own operations itself; every other keyword instruction is looked up here by
// opcode. Subsystems add theirs with Builtins::set(); an opcode without a handler stops
// the macro with message 4050.
#pragma once
#include "macro/opcodes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace telvora::macro {

class Interpreter;

// How an instruction ended.
enum class StepResult {
    Next,    // done: go on with the next instruction
    Suspend, // done, but the macro waits until Interpreter::resume() (a reply, an event)
    Retry,   // not done: run this instruction again from its start when resumed
    Stop,    // end the macro
    Fault,   // a malformed instruction: message 4050, end the macro
};

// One call of a built-in: its operands, already checked against the macro's areas when
// the macro was loaded.
class BuiltinCall {
public:
    BuiltinCall(Interpreter& in, int opcode, const std::uint16_t* operands)
        : in_(in), opcode_(opcode), operands_(operands) {}

    int opcode() const { return opcode_; }
    Interpreter& interpreter() const { return in_; }
    std::int32_t intArg(int i) const;
    std::string_view stringArg(int i) const;
    // The result of a function (the last operand word); strings are cut to 255 characters.
    void setResult(std::int32_t v);
    void setResult(std::string_view s);
    // An argument the built-in writes back (the text of SUBST(): only a variable or temporary
    // is written, never a constant of the pool.
    void setStringArg(int i, std::string_view s);
    // An integer argument the built-in writes back (a variable; a constant stays as it is).
    void setIntArg(int i, std::int32_t v);
    // Names this instruction of the running image: a built-in that works across ticks
    // (Retry) knows by it that it is run again for the same call.
    const void* site() const { return operands_; }
    // Operand word i as it stands in the code: plain numbers of an instruction (DIALOGBOX).
    std::uint16_t word(int i) const { return operands_[i]; }

private:
    std::uint16_t resultWord() const;

    Interpreter& in_;
    int opcode_;
    const std::uint16_t* operands_;
};

using BuiltinHandler = std::function<StepResult(BuiltinCall&)>;

class Builtins {
public:
    void set(Op op, BuiltinHandler handler) { table_[std::size_t(op)] = std::move(handler); }
    const BuiltinHandler* find(int opcode) const {
        if (opcode < 0 || opcode >= kOpCount || !table_[std::size_t(opcode)]) return nullptr;
        return &table_[std::size_t(opcode)];
    }

private:
    std::array<BuiltinHandler, kOpCount> table_;
};

} // namespace telvora::macro
