// The interpreter's execution cycle: one dispatch loop over the code with short cases for
// the operators, accumulators, jumps, subroutines, prompts and chaining; every other
// keyword goes to the built-in table.
#include "macro/interpreter.h"

#include <cstring>

namespace telvora::macro {

namespace {

constexpr int kSliceBatch = 1024; // instructions between two questions to shouldYield

// 32-bit two's complement arithmetic that wraps instead of trapping.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}
std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) - std::uint32_t(b));
}
std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) * std::uint32_t(b));
}
// Division by 0 gives 0; INT_MIN / -1 wraps to INT_MIN.
std::int32_t divide(std::int32_t a, std::int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return wrapSub(0, a);
    return a / b;
}
std::int32_t remainder(std::int32_t a, std::int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// A chained macro is a plain file name inside the macro directory.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

} // namespace

void Interpreter::runSlice(const std::function<bool()>& shouldYield) {
    if (!running_ || !runFlag_) return;
    if (debugMode_ == 2) {
        // stepping: run to the next source line the debugger shows, then wait for Step
        if (lineDisplayed_ && !stepRequested_) return;
        stepRequested_ = lineDisplayed_ = false;
        while (running_ && runFlag_ && debugMode_ == 2 && !lineDisplayed_) {
            execute(1);
            if (shouldYield && shouldYield()) return;
        }
        return;
    }
    while (running_ && runFlag_ && debugMode_ != 2) {
        execute(kSliceBatch);
        if (shouldYield && shouldYield()) return;
    }
}

void Interpreter::execute(int budget) {
    const std::uint16_t* c = code_.data();
    const std::size_t n = code_.size();
    std::int32_t* v = vals_.data();
    while (budget-- > 0 && runFlag_) {
        if (ip_ >= n) { // ran past the code
            afterInstruction(StepResult::Fault, ip_);
            return;
        }
        const std::size_t at = ip_;
        const int op = c[ip_++];
        const std::uint16_t* o = c + ip_;
        if (debugMode_ == 2) showVariableBefore(op);
        StepResult r = StepResult::Next;
        switch (op) {
        case code(Op::Eq): v[o[2]] = v[o[0]] == v[o[1]]; ip_ += 3; break;
        case code(Op::Assign): v[o[0]] = v[o[1]]; ip_ += 2; break;
        case code(Op::LogAnd): v[o[2]] = v[o[0]] && v[o[1]]; ip_ += 3; break;
        case code(Op::LogOr): v[o[2]] = v[o[0]] || v[o[1]]; ip_ += 3; break;
        case code(Op::Ne): v[o[2]] = v[o[0]] != v[o[1]]; ip_ += 3; break;
        case code(Op::Ge): v[o[2]] = v[o[0]] >= v[o[1]]; ip_ += 3; break;
        case code(Op::Le): v[o[2]] = v[o[0]] <= v[o[1]]; ip_ += 3; break;
        case code(Op::Lt): v[o[2]] = v[o[0]] < v[o[1]]; ip_ += 3; break;
        case code(Op::Gt): v[o[2]] = v[o[0]] > v[o[1]]; ip_ += 3; break;
        case code(Op::Plus):
        case code(Op::Minus):
        case code(Op::BitOr): {
            if (intTop_ < 0) {
                r = StepResult::Fault;
                break;
            }
            std::int32_t& acc = intAcc_[std::size_t(intTop_)];
            acc = op == code(Op::Plus)    ? wrapAdd(acc, v[o[0]])
                  : op == code(Op::Minus) ? wrapSub(acc, v[o[0]])
                                          : (acc | v[o[0]]);
            ip_ += 1;
            break;
        }
        case code(Op::Mul): v[o[2]] = wrapMul(v[o[0]], v[o[1]]); ip_ += 3; break;
        case code(Op::Div): v[o[2]] = divide(v[o[0]], v[o[1]]); ip_ += 3; break;
        case code(Op::Xor): v[o[2]] = v[o[0]] ^ v[o[1]]; ip_ += 3; break;
        case code(Op::Mod): v[o[2]] = remainder(v[o[0]], v[o[1]]); ip_ += 3; break;
        case code(Op::BitAnd): v[o[2]] = v[o[0]] & v[o[1]]; ip_ += 3; break;
        case code(Op::If):
            if (v[o[0]] == 0)
                jump(o[1]);
            else
                ip_ += 2;
            break;
        case code(Op::Goto): jump(o[0]); break;
        case code(Op::Gosub): r = gosub(); break;
        case code(Op::Return): r = returnFromGosub(); break;
        case code(Op::RStack): sp_ = 0; break;
        case code(Op::Prompt): prompt_.begin(); break;
        case code(Op::Pend): prompt_.arm(); break;
        case code(Op::PKey):
        case code(Op::PCount):
        case code(Op::PQuiet):
        case code(Op::PWait):
        case code(Op::PStr):
        case code(Op::PDcd): r = addPromptEntry(op); break;
        case code(Op::PromptQ): v[o[0]] = prompt_.takeResult(); ip_ += 1; break;
        case code(Op::True): v[o[0]] = 1; ip_ += 1; break;
        case code(Op::False): v[o[0]] = 0; ip_ += 1; break;
        case code(Op::Halt): r = StepResult::Stop; break;
        case code(Op::End): ip_ += 1; r = StepResult::Stop; break;
        case code(Op::Chain):
        case code(Op::ChainReturn):
            // the image is replaced: continue in a fresh execute() with new pointers
            if (!(op == code(Op::Chain) ? chain() : chainReturn()) && running_) finishStop();
            return;
        case code(Op::StrAssign):
            setStringOperand(o[0], stringOperand(o[1]));
            ip_ += 2;
            break;
        case code(Op::StrAppend): {
            if (strTop_ < 0) {
                r = StepResult::Fault;
                break;
            }
            char* acc = scratch_.data() + kStringCell * std::size_t(3 + strTop_);
            const std::size_t len = ::strnlen(acc, kStringCell - 1);
            const std::string_view s = stringOperand(o[0]);
            if (len + s.size() < kStringCell) { // a part that would not fit is left out
                std::memmove(acc + len, s.data(), s.size());
                acc[len + s.size()] = 0;
            }
            ip_ += 1;
            break;
        }
        case code(Op::Negate): v[o[1]] = wrapSub(0, v[o[0]]); ip_ += 2; break;
        case code(Op::StrAccOpen):
            if (strTop_ + 1 >= kAccumulatorCells) {
                r = StepResult::Fault;
                break;
            }
            ++strTop_;
            setStringOperand(std::uint16_t(3 + strTop_), stringOperand(o[0]));
            ip_ += 1;
            break;
        case code(Op::IntAccOpen):
            if (intTop_ + 1 >= kAccumulatorCells) {
                r = StepResult::Fault;
                break;
            }
            intAcc_[std::size_t(++intTop_)] = v[o[0]];
            ip_ += 1;
            break;
        case code(Op::StrAccClose):
            if (strTop_ < 0) {
                r = StepResult::Fault;
                break;
            }
            setStringOperand(o[0], std::string_view(scratch_.data() +
                                                        kStringCell * std::size_t(3 + strTop_)));
            --strTop_;
            ip_ += 1;
            break;
        case code(Op::IntAccClose):
            if (intTop_ < 0) {
                r = StepResult::Fault;
                break;
            }
            v[o[0]] = intAcc_[std::size_t(intTop_--)];
            ip_ += 1;
            break;
        default:
            r = callBuiltin(op, at);
            if (stopPending_ || haltRequest_) {
                finishStop();
                return;
            }
            budget = 0; // let the caller ask whether the slice is over
            break;
        }
        if (r != StepResult::Next && !afterInstruction(r, at)) return;
        if (r != StepResult::Next) continue;
        // the instruction completed: its debug word follows
        if (debugWords_) {
            if (skipDebugWord_)
                skipDebugWord_ = false;
            else
                showDebugLine(c[ip_++]);
        }
    }
}

// An instruction that did not simply complete; false when the loop must stop.
bool Interpreter::afterInstruction(StepResult r, std::size_t at) {
    switch (r) {
    case StepResult::Next: return true;
    case StepResult::Suspend:
        if (debugWords_ && ip_ < code_.size()) showDebugLine(code_[ip_++]);
        runFlag_ = false;
        return false;
    case StepResult::Retry:
        ip_ = at;
        runFlag_ = false;
        return false;
    case StepResult::Fault: message(4050); [[fallthrough]];
    case StepResult::Stop: finishStop(); return false;
    }
    return false;
}

StepResult Interpreter::callBuiltin(int op, std::size_t at) {
    const BuiltinHandler* handler = builtins_.find(op);
    if (!handler) return StepResult::Fault;
    BuiltinCall call(*this, op, code_.data() + at + 1);
    ip_ = at + 1 + kOpTable[op].signature.size();
    inInstruction_ = true;
    StepResult r = (*handler)(call);
    inInstruction_ = false;
    return r;
}

// A macro with debug words jumps to the word before the target, the debug word that
// step 5 reads; target 0 has no word before it and is entered directly.
void Interpreter::jump(std::uint16_t target) {
    if (!debugWords_) {
        ip_ = target;
    } else if (target == 0) {
        ip_ = 0;
        skipDebugWord_ = true;
    } else {
        ip_ = target - 1u;
    }
}

StepResult Interpreter::gosub() {
    if (sp_ == kMaxSubroutineDepth) {
        message(4058);
        return StepResult::Stop;
    }
    stack_[std::size_t(sp_++)] = ip_ + 1;
    jump(code_[ip_]);
    return StepResult::Next;
}

// The return address is the word after the GOSUB operand (its debug word, if any); one
// that does not belong to this macro's code (after a CHAIN() is a fault.
StepResult Interpreter::returnFromGosub() {
    if (sp_ == 0) {
        message(4058);
        return StepResult::Stop;
    }
    const std::size_t addr = stack_[std::size_t(--sp_)];
    const std::size_t next = debugWords_ ? addr + 1 : addr;
    if (next >= code_.size() || !map_.instructionStart[next]) return StepResult::Fault;
    ip_ = addr;
    return StepResult::Next;
}

bool Interpreter::chain() {
    const std::string target = lower(stringOperand(code_[ip_]).substr(0, kMaxMacroName));
    resumeIndex_ = ip_ + 1 + (debugWords_ ? 1 : 0);
    if (!plainFileName(target)) {
        message(1500, target);
        return false;
    }
    prevName_ = name_;
    name_ = target;
    if (debugMode_ == 2 && hooks_.closeDebugger) hooks_.closeDebugger();
    if (!loadFile(macroDir_, target, 1)) return false;
    if (hooks_.chained) hooks_.chained();
    return true;
}

bool Interpreter::chainReturn() {
    name_ = prevName_;
    if (debugMode_ == 2 && hooks_.closeDebugger) hooks_.closeDebugger();
    if (!plainFileName(name_)) {
        message(1500, name_);
        return false;
    }
    if (!loadFile(macroDir_, name_, 2)) return false;
    if (resumeIndex_ >= code_.size() || !map_.instructionStart[resumeIndex_]) {
        message(4050);
        return false;
    }
    ip_ = resumeIndex_;
    if (hooks_.chained) hooks_.chained();
    return true;
}

StepResult Interpreter::addPromptEntry(int op) {
    const std::uint16_t* o = code_.data() + ip_;
    Prompt::Entry e{};
    switch (Op(op)) {
    case Op::PKey: e.kind = int(PromptKind::Key); break;
    case Op::PCount: e.kind = int(PromptKind::Count); break;
    case Op::PQuiet: e.kind = int(PromptKind::Quiet); break;
    case Op::PWait: e.kind = int(PromptKind::Wait); break;
    case Op::PDcd: e.kind = int(PromptKind::Carrier); break;
    default: break;
    }
    if (op == code(Op::PStr)) {
        const std::int32_t mode = vals_[o[0]];
        e.id = std::uint16_t(vals_[o[1]]);
        if (mode >= 0 && mode <= 3) {
            e.kind = int(PromptKind::String) + mode;
            e.pattern = expandControlNotation(stringOperand(o[2]));
        }
    } else {
        e.id = std::uint16_t(vals_[o[0]]);
        if (op != code(Op::PDcd)) e.value = vals_[o[1]];
    }
    ip_ += kOpTable[op].signature.size();
    if (e.kind == 0) return StepResult::Next; // PSTR with a mode outside 0..3
    return prompt_.add(std::move(e)) ? StepResult::Next : StepResult::Fault;
}

void Interpreter::showDebugLine(std::uint16_t offset) {
    if (debugMode_ != 2 || offset == lastShownOffset_) return;
    lastShownOffset_ = offset;
    lineDisplayed_ = true;
    if (hooks_.showSourceLine) hooks_.showSourceLine(offset);
}

// The debugger's variable lines: an integer variable compared or assigned, or a string
// variable assigned. Only words that name real variables are shown.
void Interpreter::showVariableBefore(int op) {
    if (!hooks_.showVariable) return;
    const std::uint16_t* o = code_.data() + ip_;
    if (op <= code(Op::Gt)) {
        const std::uint16_t w = o[0];
        if (w < 3 || w >= 3 + intNames_.size()) return;
        const std::int32_t value = op == code(Op::Assign) ? vals_[o[1]] : vals_[w];
        hooks_.showVariable(intNames_[w - 3] + " = " + std::to_string(value));
    } else if (op == code(Op::StrAssign)) {
        for (const StringName& s : stringNames_) {
            if (s.word != o[0]) continue;
            std::string text = s.name + " = \"" + std::string(stringOperand(o[1])) + "\"";
            hooks_.showVariable(text.substr(0, 47));
            return;
        }
    }
}

} // namespace telvora::macro
