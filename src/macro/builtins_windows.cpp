// The program's windows and the desktop from a macro: ACTIVATE, APPACTIVATE(, RUN(,
// WINMOVE(, SETFOCUS(, DISABLE(, HELP(, ALARM, ACTIVE?, FREEMEM?, GETSCRCAP(, GETFOCUS?,
// SENDKEY( and SENDSPECKEY(. Handles are our own windows' indexes: a macro reaches no
// other program's windows, and RUN( starts a program from an argument vector, never a
// shell, so no macro text is ever read as a command line by one.
#include "macro/interpreter.h"
#include "macro/program_builtins.h"
#include "platform/command_line.h"
#include "platform/process.h"

#include <climits>
#include <fstream>
#include <string>

namespace telvora::macro {

namespace {

using R = StepResult;

// RUN('s result as the old loader gave it: above 32 started, 2 the program was not found.
constexpr int kStarted = 33;
constexpr int kNotFound = 2;

} // namespace

std::int32_t FreeMemoryBytes() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    while (in >> key >> kb) {
        if (key == "MemAvailable:") {
            const long long bytes = kb * 1024;
            return bytes > INT32_MAX ? INT32_MAX : std::int32_t(bytes);
        }
        in.ignore(64, '\n');
    }
    return 0;
}

// The indexes macros ask the display for, answered from the screen the window is on.
std::int32_t ScreenCapability(const ScreenFacts& s, int index) {
    const bool palette = s.depth <= 8;
    switch (index) {
    case 0: return 0x300;     // driver version
    case 2: return 1;         // a raster display
    case 4: return s.widthMm; // size in millimetres
    case 6: return s.heightMm;
    case 8: return s.width; // pixels
    case 10: return s.height;
    case 12: return s.depth;                     // bits per pixel
    case 14: return 1;                           // planes
    case 24: return palette ? 1 << s.depth : -1; // colours
    case 40: return 36;                          // aspect: square pixels
    case 42: return 36;
    case 44: return 51;
    case 88: return s.dpiX;
    case 90: return s.dpiY;
    case 104: return palette ? 1 << s.depth : 0; // palette size
    case 108: return palette ? 18 : 24;          // colour resolution
    default: return 0;
    }
}

int RunProgram(std::string_view program, std::string_view arguments) {
    if (program.empty()) return kNotFound;
    std::vector<std::string> argv{std::string(program)};
    if (!arguments.empty()) {
        platform::SplitResult words = platform::splitCommandLine(arguments);
        if (!words.error.empty()) return kNotFound;
        argv.insert(argv.end(), words.args.begin(), words.args.end());
    }
    return platform::startDetached(argv) ? kStarted : kNotFound;
}

void ProgramBuiltins::registerWindows(Builtins& b) {
    b.set(Op::Activate, [this](BuiltinCall&) {
        if (program_) program_->activateMainWindow();
        return R::Next;
    });
    b.set(Op::AppActivate, [this](BuiltinCall& c) {
        if (program_) program_->activateWindow(c.stringArg(0));
        return R::Next;
    });
    b.set(Op::Run, [](BuiltinCall& c) {
        c.setResult(RunProgram(c.stringArg(0), c.stringArg(1)));
        return R::Next;
    });
    b.set(Op::WinMove, [this](BuiltinCall& c) {
        if (program_) program_->moveMainWindow(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3));
        return R::Next;
    });
    b.set(Op::SetFocus, [this](BuiltinCall& c) {
        if (program_) program_->setFocusWindow(c.intArg(0) & 0xffff);
        return R::Next;
    });
    b.set(Op::GetFocusQ, [this](BuiltinCall& c) {
        c.setResult(program_ ? program_->focusWindow() : 0);
        return R::Next;
    });
    b.set(Op::ActiveQ, [this](BuiltinCall& c) {
        c.setResult(program_ && program_->mainWindowActive() ? 1 : 0);
        return R::Next;
    });
    b.set(Op::FreeMemQ, [](BuiltinCall& c) {
        c.setResult(FreeMemoryBytes());
        return R::Next;
    });
    b.set(Op::GetScrCap, [this](BuiltinCall& c) {
        c.setResult(ScreenCapability(program_ ? program_->screen() : ScreenFacts{}, c.intArg(0)));
        return R::Next;
    });
    b.set(Op::Disable, [this](BuiltinCall& c) {
        if (!program_) return R::Next;
        dialogsOff_ = c.intArg(0) != 0;
        program_->setDialogsDisabled(dialogsOff_);
        return R::Next;
    });
    b.set(Op::Help, [this](BuiltinCall& c) {
        if (program_) program_->setHelpFile(c.stringArg(0));
        return R::Next;
    });
    b.set(Op::Alarm, [this](BuiltinCall&) {
        if (program_) program_->beep();
        return R::Next;
    });
    // Typed, not sent: the keys reach the focus window as the user's keys would.
    b.set(Op::SendKey, [this](BuiltinCall& c) {
        if (program_) program_->typeText(c.stringArg(0));
        return R::Next;
    });
    b.set(Op::SendSpecKey, [this](BuiltinCall& c) {
        if (program_) program_->typeKey(c.intArg(0), c.intArg(1) & 0xff, c.intArg(2) & 0xff);
        return R::Next;
    });
}

} // namespace telvora::macro
