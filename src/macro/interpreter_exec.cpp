// The interpreter's execution cycle: one dispatch loop over the code with short cases for
// the operators, accumulators, jumps, subroutines, prompts and chaining; every other
// keyword goes to the built-in table.
#include "base/message_ids.h"
#include "macro/interpreter.h"
#include "macro/interpreter_strings.h"

#include <array>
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
    if (!running_ || !runFlag_ || busy_) return; // not from a modal loop inside an instruction
    busy_ = true;
    pollIdle_ = pollWaiting_ = false;
    runSteps(shouldYield);
    busy_ = false;
    if (running_ && (stopPending_ || haltRequest_)) finishStop();
}

void Interpreter::runSteps(const std::function<bool()>& shouldYield) {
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
        int left = kSliceBatch;
        while (left > 0 && running_ && runFlag_ && debugMode_ != 2) {
            if (!debugWords_ && (left -= runFast(left)) <= 0) break;
            --left;
            if (execute(1)) break; // after a built-in: is the slice over?
        }
        if (pollIdle_) {
            pollIdle_ = false;
            pollWaiting_ = true;
            return; // the next tick or received byte can change the answer
        }
        if (shouldYield && shouldYield()) return;
    }
}

// The common operations of a macro without debug words, threaded: every operation
// jumps straight to the next one's code (labels as values, a GCC and Clang extension),
// with the instruction pointer in a register. Stops before any other instruction, which
// execute() then runs. Returns the number of instructions executed.
int Interpreter::runFast(int budget) {
    // Where each opcode's threaded code starts. The table has one entry per entry of the
    // opcode list (opcodes.h) and names the operations with code below by their Op, so
    // adding or moving an opcode cannot shift a label onto the wrong operation; every
    // other opcode goes to execute().
    struct FastPath {
        Op op;
        void* label;
    };
    static const FastPath fastPaths[] = {
        {Op::Eq, &&eq},
        {Op::Assign, &&assign},
        {Op::LogAnd, &&logAnd},
        {Op::LogOr, &&logOr},
        {Op::Ne, &&ne},
        {Op::Ge, &&ge},
        {Op::Le, &&le},
        {Op::Lt, &&lt},
        {Op::Gt, &&gt},
        {Op::Plus, &&plus},
        {Op::Minus, &&minus},
        {Op::Mul, &&mul},
        {Op::Div, &&div},
        {Op::Mod, &&mod},
        {Op::BitAnd, &&bitAnd},
        {Op::If, &&ifFalse},
        {Op::Goto, &&jump},
        {Op::StrAssign, &&strAssign},
        {Op::StrAppend, &&strAppend},
        {Op::StrAccOpen, &&strOpen},
        {Op::IntAccOpen, &&intOpen},
        {Op::StrAccClose, &&strClose},
        {Op::IntAccClose, &&intClose},
    };
    static void* const slowPath = &&slow;
    static const std::array<void*, kOpCount> table = [] {
        std::array<void*, kOpCount> t;
        t.fill(slowPath);
        for (const FastPath& f : fastPaths)
            t[static_cast<std::size_t>(code(f.op))] = f.label;
        return t;
    }();

    const std::uint16_t* const c = code_.data();
    std::int32_t* const v = vals_.data();
    std::size_t ip = ip_;
    const std::uint16_t* o = c + ip + 1;
    int done = 0;
#define TV_NEXT()                                                                                  \
    do {                                                                                           \
        if (++done >= budget) goto out;                                                            \
        o = c + ip + 1;                                                                            \
        goto* table[c[ip]];                                                                        \
    } while (0)
// a comparison whose result the next IF( tests is run together with it
#define TV_COMPARE(label, expr)                                                                    \
    label : {                                                                                      \
        const std::int32_t r = (expr);                                                             \
        v[o[2]] = r;                                                                               \
        if (c[ip + 4] == code(Op::If) && c[ip + 5] == o[2]) {                                      \
            ip = r ? ip + 7 : c[ip + 6];                                                           \
            ++done;                                                                                \
        } else {                                                                                   \
            ip += 4;                                                                               \
        }                                                                                          \
        TV_NEXT();                                                                                 \
    }

    if (budget <= 0) return 0;
    goto* table[c[ip]];

    TV_COMPARE(eq, v[o[0]] == v[o[1]])
    TV_COMPARE(logAnd, v[o[0]] && v[o[1]])
    TV_COMPARE(logOr, v[o[0]] || v[o[1]])
    TV_COMPARE(ne, v[o[0]] != v[o[1]])
    TV_COMPARE(ge, v[o[0]] >= v[o[1]])
    TV_COMPARE(le, v[o[0]] <= v[o[1]])
    TV_COMPARE(lt, v[o[0]] < v[o[1]])
    TV_COMPARE(gt, v[o[0]] > v[o[1]])
assign:
    v[o[0]] = v[o[1]];
    ip += 3;
    TV_NEXT();
plus:
    if (intTop_ < 0) goto slow;
    intAcc_[std::size_t(intTop_)] = wrapAdd(intAcc_[std::size_t(intTop_)], v[o[0]]);
    ip += 2;
    TV_NEXT();
minus:
    if (intTop_ < 0) goto slow;
    intAcc_[std::size_t(intTop_)] = wrapSub(intAcc_[std::size_t(intTop_)], v[o[0]]);
    ip += 2;
    TV_NEXT();
mul:
    v[o[2]] = wrapMul(v[o[0]], v[o[1]]);
    ip += 4;
    TV_NEXT();
div:
    v[o[2]] = divide(v[o[0]], v[o[1]]);
    ip += 4;
    TV_NEXT();
mod:
    v[o[2]] = remainder(v[o[0]], v[o[1]]);
    ip += 4;
    TV_NEXT();
bitAnd:
    v[o[2]] = v[o[0]] & v[o[1]];
    ip += 4;
    TV_NEXT();
ifFalse:
    ip = v[o[0]] ? ip + 3 : o[1];
    TV_NEXT();
jump:
    ip = o[0];
    TV_NEXT();
intOpen:
    if (intTop_ + 1 >= kAccumulatorCells) goto slow;
    if ((c[ip + 2] == code(Op::Plus) || c[ip + 2] == code(Op::Minus)) &&
        c[ip + 4] == code(Op::IntAccClose)) {
        // a + b or a - b: open, add, close in one step, and the assignment after it
        const std::int32_t r = c[ip + 2] == code(Op::Plus) ? wrapAdd(v[o[0]], v[c[ip + 3]])
                                                           : wrapSub(v[o[0]], v[c[ip + 3]]);
        v[c[ip + 5]] = r;
        ip += 6;
        done += 2;
        if (c[ip] == code(Op::Assign) && c[ip + 2] == c[ip - 1]) {
            v[c[ip + 1]] = r;
            ip += 3;
            ++done;
        }
        TV_NEXT();
    }
    intAcc_[std::size_t(++intTop_)] = v[o[0]];
    ip += 2;
    TV_NEXT();
intClose:
    if (intTop_ < 0) goto slow;
    v[o[0]] = intAcc_[std::size_t(intTop_--)];
    ip += 2;
    if (c[ip] == code(Op::Assign) && c[ip + 2] == o[0]) { // x = the sum just closed
        v[c[ip + 1]] = v[o[0]];
        ip += 3;
        ++done;
    }
    TV_NEXT();
strAssign:
    assignString(o[0], stringOperand(o[1]));
    ip += 3;
    TV_NEXT();
strOpen:
    if (strTop_ + 1 >= kAccumulatorCells) goto slow;
    openStringAccumulator(stringOperand(o[0]));
    ip += 2;
    TV_NEXT();
strAppend:
    if (strTop_ < 0) goto slow;
    appendToStringAccumulator(stringOperand(o[0]));
    ip += 2;
    TV_NEXT();
strClose:
    if (strTop_ < 0) goto slow;
    assignString(o[0], closeStringAccumulator());
    ip += 2;
    TV_NEXT();
#undef TV_COMPARE
#undef TV_NEXT
out:
slow:
    ip_ = ip;
    executed_ += std::uint64_t(done);
    return done;
}

// Runs up to `budget` instructions of any kind; true when a built-in ran, so that the
// caller asks whether the slice is over.
bool Interpreter::execute(int budget) {
    const std::uint16_t* c = code_.data();
    const std::size_t n = code_.size();
    std::int32_t* v = vals_.data();
    bool calledBuiltin = false;
    while (budget-- > 0 && runFlag_) {
        if (ip_ >= n) { // ran past the code
            afterInstruction(StepResult::Fault, ip_);
            return false;
        }
        const std::size_t at = ip_;
        const int op = c[ip_++];
        ++executed_;
        const std::uint16_t* o = c + ip_;
        if (debugMode_ == 2) showVariableBefore(op);
        StepResult r = StepResult::Next;
        switch (op) {
        case code(Op::Eq):
            v[o[2]] = v[o[0]] == v[o[1]];
            ip_ += 3;
            break;
        case code(Op::Assign):
            v[o[0]] = v[o[1]];
            ip_ += 2;
            break;
        case code(Op::LogAnd):
            v[o[2]] = v[o[0]] && v[o[1]];
            ip_ += 3;
            break;
        case code(Op::LogOr):
            v[o[2]] = v[o[0]] || v[o[1]];
            ip_ += 3;
            break;
        case code(Op::Ne):
            v[o[2]] = v[o[0]] != v[o[1]];
            ip_ += 3;
            break;
        case code(Op::Ge):
            v[o[2]] = v[o[0]] >= v[o[1]];
            ip_ += 3;
            break;
        case code(Op::Le):
            v[o[2]] = v[o[0]] <= v[o[1]];
            ip_ += 3;
            break;
        case code(Op::Lt):
            v[o[2]] = v[o[0]] < v[o[1]];
            ip_ += 3;
            break;
        case code(Op::Gt):
            v[o[2]] = v[o[0]] > v[o[1]];
            ip_ += 3;
            break;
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
        case code(Op::Mul):
            v[o[2]] = wrapMul(v[o[0]], v[o[1]]);
            ip_ += 3;
            break;
        case code(Op::Div):
            v[o[2]] = divide(v[o[0]], v[o[1]]);
            ip_ += 3;
            break;
        case code(Op::Xor):
            v[o[2]] = v[o[0]] ^ v[o[1]];
            ip_ += 3;
            break;
        case code(Op::Mod):
            v[o[2]] = remainder(v[o[0]], v[o[1]]);
            ip_ += 3;
            break;
        case code(Op::BitAnd):
            v[o[2]] = v[o[0]] & v[o[1]];
            ip_ += 3;
            break;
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
        case code(Op::PromptQ):
            v[o[0]] = prompt_.takeResult();
            ip_ += 1;
            if (waitsByPolling(op, c + at)) {
                pollIdle_ = true;
                calledBuiltin = true; // the caller then ends the slice
                budget = 0;
            }
            break;
        case code(Op::True):
            v[o[0]] = 1;
            ip_ += 1;
            break;
        case code(Op::False):
            v[o[0]] = 0;
            ip_ += 1;
            break;
        case code(Op::Halt): r = StepResult::Stop; break;
        case code(Op::End):
            ip_ += 1;
            r = StepResult::Stop;
            break;
        case code(Op::Chain):
        case code(Op::ChainReturn):
            // the image is replaced: continue in a fresh execute() with new pointers
            if (!(op == code(Op::Chain) ? chain() : chainReturn()) && running_) finishStop();
            return false;
        case code(Op::StrAssign):
            assignString(o[0], stringOperand(o[1]));
            ip_ += 2;
            break;
        case code(Op::StrAppend): {
            if (strTop_ < 0) {
                r = StepResult::Fault;
                break;
            }
            appendToStringAccumulator(stringOperand(o[0]));
            ip_ += 1;
            break;
        }
        case code(Op::Negate):
            v[o[1]] = wrapSub(0, v[o[0]]);
            ip_ += 2;
            break;
        case code(Op::StrAccOpen):
            if (strTop_ + 1 >= kAccumulatorCells) {
                r = StepResult::Fault;
                break;
            }
            openStringAccumulator(stringOperand(o[0]));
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
            assignString(o[0], closeStringAccumulator());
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
            if (stopPending_ || haltRequest_) return true; // runSlice() ends the macro
            calledBuiltin = true;
            budget = 0; // let the caller ask whether the slice is over
            break;
        }
        if (r != StepResult::Next && !afterInstruction(r, at)) return calledBuiltin;
        if (r != StepResult::Next) continue;
        // the instruction completed: its debug word follows
        if (debugWords_) {
            if (skipDebugWord_)
                skipDebugWord_ = false;
            else
                showDebugLine(c[ip_++]);
        }
    }
    return calledBuiltin;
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
    const StepResult r = (*handler)(call);
    if (r == StepResult::Next && waitsByPolling(op, call.site())) pollIdle_ = true;
    return r;
}

// Questions are the built-ins whose keyword ends in "?": they read the program's state and
// change nothing the macro can see but their answer.
bool Interpreter::waitsByPolling(int op, const void* site) {
    if (!kOpTable[op].keyword.ends_with('?')) {
        polls_.acted();
        return false;
    }
    const std::uint64_t ints =
        fingerprint(vals_.data(), std::min(intSlotCount_, vals_.size()) * sizeof(vals_[0]));
    return polls_.idleAfterQuestion(site, ints, [this] {
        return fingerprint(scratch_.data(), scratch_.size(),
                           fingerprint(store_.data(), store_.size()));
    });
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
    if (next >= map_.instructionStart.size() || !map_.instructionStart[next])
        return StepResult::Fault;
    ip_ = addr;
    return StepResult::Next;
}

bool Interpreter::chain() {
    const std::string target = lower(stringOperand(code_[ip_]).substr(0, kMaxMacroName));
    resumeIndex_ = ip_ + 1 + (debugWords_ ? 1 : 0);
    if (!plainFileName(target)) {
        message(base::msg::CannotOpenFile, target);
        return false;
    }
    prevName_ = name_;
    name_ = target;
    if (debugMode_ == 2 && hooks_.closeDebugger) hooks_.closeDebugger();
    if (!loadFile(chainDirectory(), target, 1)) return false;
    if (hooks_.chained) hooks_.chained();
    return true;
}

bool Interpreter::chainReturn() {
    name_ = prevName_;
    if (debugMode_ == 2 && hooks_.closeDebugger) hooks_.closeDebugger();
    if (!plainFileName(name_)) {
        message(base::msg::CannotOpenFile, name_);
        return false;
    }
    if (!loadFile(chainDirectory(), name_, 2)) return false;
    if (resumeIndex_ >= map_.instructionStart.size() || !map_.instructionStart[resumeIndex_]) {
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
