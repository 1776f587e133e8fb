// The built-ins that need nothing of the communications side: files and directories, the
// clipboard as files, strings, numbers, time and CALL(. The interpreter makes one of these
// when it is made; it registers every handler and keeps what a running macro holds (open
// files, its directory search, a copy in progress), which macroEnded() closes.
#pragma once
#include "macro/builtins.h"

#include <memory>

namespace telvora::macro {

class Interpreter;
class MacroClipboard;
class MacroFiles;
class FileJobs;

class CoreBuiltins {
public:
    explicit CoreBuiltins(Interpreter& in);
    ~CoreBuiltins();

    // The window system's clipboard (a Qt one in the main window); without one CLIPTOFILE(
    // and FILETOCLIP( fail with 0. Not owned.
    void setClipboard(MacroClipboard* clipboard) { clipboard_ = clipboard; }
    MacroClipboard* clipboard() const { return clipboard_; }

    // Once per tick: the next bounded step of a copy or directory search in progress
    // (resuming the macro when it is done).
    void tick();
    // The macro ended: every file it opened is closed, its search and copy dropped.
    void macroEnded();

    MacroFiles& files() { return *files_; }
    FileJobs& jobs() { return *jobs_; }
    Interpreter& interpreter() { return in_; }
    // CALL( tells once per macro run that external functions are not supported.
    bool callWarningShown = false;

private:
    Interpreter& in_;
    MacroClipboard* clipboard_ = nullptr;
    std::unique_ptr<MacroFiles> files_;
    std::unique_ptr<FileJobs> jobs_;
};

// Registration, one group per file.
void registerStringBuiltins(Builtins& b);
void registerNumberBuiltins(Builtins& b);
void registerTimeBuiltins(Builtins& b);
void registerFileBuiltins(Builtins& b, CoreBuiltins& core);
void registerDirectoryBuiltins(Builtins& b, CoreBuiltins& core);
void registerClipboardBuiltins(Builtins& b, CoreBuiltins& core);
void registerCallBuiltin(Builtins& b, CoreBuiltins& core);

} // namespace telvora::macro
