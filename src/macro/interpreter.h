// The macro interpreter: loads one compiled macro into its image and runs it in slices
// on the program's tick. One macro at a time. The host (the main window) calls start(),
// stop(), runSlice() on every tick, onTick() from the tick dispatcher, and the event
// entries from the receive path, the terminal window's keys and the carrier watch.
#pragma once
#include "base/host.h"
#include "macro/builtins.h"
#include "macro/code_check.h"
#include "macro/poll_watch.h"
#include "macro/prompt.h"
#include "macro/tmc_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::macro {

inline constexpr int kMaxSubroutineDepth = 20;
inline constexpr int kAccumulatorCells = 8;
inline constexpr std::size_t kMaxImageBytes = 65535;
inline constexpr std::size_t kMaxMacroName = 13;
inline constexpr std::size_t kStringCell = 256;
// Placed after the code: an opcode that is no instruction, so running past the end faults.
inline constexpr std::uint16_t kEndSentinel = 17;

// What the interpreter asks of the rest of the program; every hook may be left empty.
struct MacroHooks {
    // A macro was loaded by start(): grey "&Run ..." (221) and "&Start Recorder" (223).
    std::function<void()> started;
    // The macro ended: the end-of-macro actions of other subsystems (enable 221 and 223,
    // end its DDE conversations, user windows, transfer, menus, help file, layout).
    std::function<void()> ended;
    // After CHAIN( or CHAINRETURN: lay the main window out again.
    std::function<void()> chained;
    // Debugger open: the source offset of the next statement's line; a variable line.
    std::function<void(std::uint32_t offset)> showSourceLine;
    std::function<void(const std::string& text)> showVariable;
    std::function<void()> closeDebugger;
    // STEP in a macro compiled with debug words (debug mode 1): the debugger's window
    // opens (it then calls openDebugger()).
    std::function<void()> stepRequested;
    // The program is not in front and a built-in needs the user: the shell's attention
    // request (beep, flash the caption, then call resume()). Without it the interpreter
    // beeps and waits on its own tick, flashing the caption every 9 ticks.
    std::function<void()> requestAttention;
};

class CoreBuiltins;
class ProgramBuiltins;

class Interpreter {
public:
    explicit Interpreter(base::Host& host, MacroHooks hooks = {});
    ~Interpreter();

    // --- control (the Macro toggle, the Run dialog, the command line) ---
    // Loads dir/name and starts it. While another macro runs: message 4049 and false.
    bool start(const std::string& name, const std::string& dir);
    // Starts a compiled macro held in memory (tests, the compiler's "run after compile").
    bool startCompiled(const CompiledMacro& macro, const std::string& name);
    // Ends the macro with the end-of-macro clean-up. Called from inside an instruction
    // (a hook, a modal box), it takes effect when the instruction returns.
    void stop();
    bool running() const { return running_; }
    const std::string& currentName() const { return name_; }
    const std::string& directory() const { return dir_; } // where it was loaded from
    // The directory CHAIN( and CHAINRETURN load from (the MacroDir setting); while none is
    // set, the directory the running macro was started from.
    void setMacroDirectory(const std::string& dir) { macroDir_ = dir; }
    const std::string& chainDirectory() const { return macroDir_.empty() ? dir_ : macroDir_; }

    // --- time ---
    // Runs instructions until the macro waits or ends, or shouldYield() says the slice is
    // over (55 ms passed or input is queued); shouldYield is asked between small batches.
    void runSlice(const std::function<bool()>& shouldYield);
    // Once per 55 ms tick, from the tick dispatcher: prompt time-outs (counted on the
    // prompt's own clock, which PEND resets) and the attention wait.
    void onTick();
    // The macro may run: a suspended instruction's reply arrived.
    void resume();
    bool executing() const { return running_ && runFlag_; }
    // The last slice ended because the macro polls and nothing changed: the program's next
    // event (a tick, bytes from the line) is what can change its answer.
    bool waitsByPolling() const { return executing() && pollWaiting_; }
    // Instructions executed since this interpreter was made (for benchmarks).
    std::uint64_t instructionsExecuted() const { return executed_; }

    // --- events ---
    // Every received byte while promptActive(), before it is shown. matchable is false for
    // a byte PSTR must not see: ESC while an emulation is on, or part of an escape sequence.
    void onReceivedByte(std::uint8_t c, bool matchable = true);
    bool promptActive() const { return running_ && prompt_.active(); }
    bool onKeyTyped(std::uint8_t c); // true when a PKEY fired
    void onCarrierLost();
    bool waitsForCarrier() const { return running_ && prompt_.waitsForCarrier(); }

    // --- attention: built-ins that show a box first make sure the program is in front ---
    // True when it is; otherwise beeps, waits for the user, and the built-in returns Retry.
    bool ensureAttention();
    bool waitingForAttention() const { return attention_ == 2; }

    // --- debugger ---
    void openDebugger();  // debug mode 2 when the macro carries debug words
    void closeDebugger(); // back to mode 1
    void requestStep();
    void requestHalt();
    int debugMode() const { return debugMode_; }
    // The hooks given at construction; the debugger window adds its own later.
    MacroHooks& hooks() { return hooks_; }

    // --- built-ins ---
    Builtins& builtins() { return builtins_; }
    // Files, strings, numbers, time, clipboard: registered by the constructor.
    CoreBuiltins& core() { return *core_; }
    // Sessions, settings, sending, globals: registered by the constructor; the main window
    // gives it the program (setProgram) it acts on.
    ProgramBuiltins& program() { return *program_; }
    // The running macro's integer slots and string store, as SAVEVARS writes them;
    // afterStoreRestored() closes every string cell and takes its length again.
    std::span<std::int32_t> intSlots() {
        return {vals_.data(), running_ ? std::min<std::size_t>(intSlotCount_, 0x8000) : 0};
    }
    std::span<char> stringStore() { return store_; }
    void afterStoreRestored();
    base::Host& host() { return host_; }
    std::int32_t intVariable(const std::string& name) const; // tests and the debugger
    std::string stringVariable(const std::string& name) const;
    void message(int id, const std::string& extra = {});

    // --- variables by operand word (dialogs bind controls to variables by them) ---
    // Words that name no variable of the running macro read 0 or "" and are not written.
    std::int32_t intWord(std::uint16_t w) const;
    void setIntWord(std::uint16_t w, std::int32_t v);
    std::string stringWord(std::uint16_t w) const;
    void setStringWord(std::uint16_t w, std::string_view s);
    // The running macro's constant pool and dialog template area.
    std::span<const std::uint8_t> constantPool() const;
    std::span<const std::uint8_t> dialogArea() const { return dialogs_; }
    // --- automation: the running macro's variables by name, answers that come later ---
    // The operand word of string variable `name` (upper case, with its "$"); 0 for none.
    std::uint16_t stringVariableWord(std::string_view name) const;
    bool hasIntVariable(std::string_view name) const;
    bool setIntVariable(std::string_view name, std::int32_t v);
    // The result word of a function whose answer came after it was suspended (a
    // temporary when the call stands inside an expression).
    void setResultWord(std::uint16_t word, std::int32_t v);
    // Hears every assignment that changes a string variable; empty costs nothing.
    void setStringWatch(std::function<void(std::uint16_t word, std::string_view value)> watch) {
        stringWatch_ = std::move(watch);
    }
    // Called when the macro ends, after the interpreter's own clean-up, before the hook's
    // ended(): subsystems drop what the macro made (dialogs, menus, user window).
    void addEndListener(std::function<void()> listener) {
        endListeners_.push_back(std::move(listener));
    }

private:
    friend class BuiltinCall;

    // Operand words as the loader checked them (BuiltinCall reads them for built-ins).
    std::int32_t intOperand(std::uint16_t w) const { return vals_[w]; }
    void setIntOperand(std::uint16_t w, std::int32_t v) { vals_[w] = v; }
    std::string_view stringOperand(std::uint16_t w) const;
    void setStringOperand(std::uint16_t w, std::string_view s);
    void assignString(std::uint16_t w, std::string_view s);

    bool loadFile(const std::string& dir, const std::string& name, int chainMode);
    bool install(const CompiledMacro& m, const std::string& path, int chainMode);
    void finishStop();
    void runSteps(const std::function<bool()>& shouldYield);
    bool execute(int budget);
    int runFast(int budget);
    StepResult callBuiltin(int op, std::size_t at);
    bool waitsByPolling(int op, const void* site);
    bool afterInstruction(StepResult r, std::size_t at);
    void jump(std::uint16_t target);
    StepResult gosub();
    StepResult returnFromGosub();
    bool chain();
    bool chainReturn();
    StepResult addPromptEntry(int op);
    void showDebugLine(std::uint16_t offset);
    void showVariableBefore(int op);
    char* cell(std::uint16_t w);
    char* accumulatorCell(int k);
    static std::size_t copyString(char* cell, std::string_view s);
    void openStringAccumulator(std::string_view s);
    void appendToStringAccumulator(std::string_view s);
    std::string_view closeStringAccumulator();

    base::Host& host_;
    MacroHooks hooks_;
    Builtins builtins_;
    std::unique_ptr<CoreBuiltins> core_;
    std::unique_ptr<ProgramBuiltins> program_;

    // the image
    std::vector<std::uint16_t> code_;
    std::vector<std::int32_t> vals_; // integer slots at 0..; integer constants at 0x8000 + offset
    std::vector<char> store_;        // string variables
    std::vector<char> pool_;         // constant pool and a closing NUL
    std::vector<std::uint8_t> dialogs_;
    std::vector<std::function<void()>> endListeners_;
    std::vector<char> scratch_;              // string temporaries, then the accumulator cells
    std::vector<std::uint8_t> stringLength_; // by operand word: cells and string constants
    std::vector<std::string> intNames_;
    std::vector<StringName> stringNames_;
    CodeMap map_;
    bool debugWords_ = false;
    std::size_t intSlotCount_ = 0;

    // interpreter state
    std::string name_, dir_, macroDir_;
    bool running_ = false;
    bool runFlag_ = false;
    bool busy_ = false; // inside runSlice(): stopping waits for the instruction to return
    bool stopPending_ = false;
    bool haltRequest_ = false;
    bool skipDebugWord_ = false;
    std::size_t ip_ = 0;
    int debugMode_ = 0;
    bool lineDisplayed_ = false;
    bool stepRequested_ = false;
    std::uint32_t lastShownOffset_ = UINT32_MAX;
    std::array<std::size_t, kMaxSubroutineDepth> stack_{};
    int sp_ = 0;
    std::array<std::int32_t, kAccumulatorCells> intAcc_{};
    int intTop_ = -1;
    int strTop_ = -1;
    std::array<std::size_t, kAccumulatorCells> strLen_{};
    std::string prevName_;
    std::size_t resumeIndex_ = 0;
    Prompt prompt_;
    PollWatch polls_;
    bool pollIdle_ = false;    // the slice ends: the macro polls and nothing changes
    bool pollWaiting_ = false; // the last slice ended so
    int attention_ = 0;
    std::uint64_t executed_ = 0;
    unsigned attentionTicks_ = 0;
    std::function<void(std::uint16_t, std::string_view)> stringWatch_;
};

} // namespace telvora::macro
