// The Macro menu's dialogs as procedures over their controls: the compiled macro files
// ("RUNMACRO"), the macro source files ("MACRO") and the end of a recording
// ("MACROREC"). What they start (the macro, the editor, the compiler) is given to them as
// functions, so the main window and tests plug in the same procedures.
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"
#include "macro/compiler.h"

#include <functional>
#include <string>

namespace telvora::macro {

namespace runmacro_ids {
inline constexpr int Files = 100, Ok = 107, Directory = 110, Name = 111, Directories = 112,
                     Comment = 113;
}
namespace source_ids {
inline constexpr int Files = 100, Edit = 109, Compile = 107, Directory = 110, Name = 111,
                     Directories = 112, Comment = 113, Debug = 116, New = 119, RunAfter = 121;
}
namespace recorded_ids {
inline constexpr int Path = 104, Name = 105, Ok = 106, Compile = 107, Discard = 3;
}

// The comment shown for a file of a list: the text from the file's second byte up to a
// NUL (or a line end). A compiled macro's comment is its description field only; a
// source's is the rest of its first line. Empty for other names. A file that cannot be
// opened shows message 1500 through host (when given).
std::string macroFileComment(const std::string& path, base::Host* host);

// What the dialogs act with.
struct MacroActions {
    std::function<bool()> macroRunning;
    std::function<std::string()> runningName; // e.g. "LOGON.TMC"
    std::function<bool(const std::string& dir, const std::string& name)> startMacro;
    std::function<void(const std::string& path)> startEditor; // "" = no file
    // Compiles with a progress window; the window stays with the error after a failure.
    std::function<CompileFileResult(const std::string& path, bool debug)> compile;
};

// What the source files dialog remembers between uses.
struct MacroSourceChoices {
    bool runAfterCompile = false;
    bool debug = false;
};

// The directory and file lists both dialogs share.
class MacroFileListProcedure : public dialogs::DialogProcedure {
public:
    MacroFileListProcedure(std::string directory, std::string extension, MacroActions& actions,
                           base::Host& host);
    const std::string& directory() const { return directory_; }
    bool helpRequested = false;

protected:
    void fill(dialogs::DialogItems& d);
    void fileClicked(dialogs::DialogItems& d);
    void directoryClicked(dialogs::DialogItems& d, bool doubleClick);
    // The name in the edit as a file of the current directory; "" when the name changed
    // the directory or the pattern instead (the lists are refilled then).
    std::string acceptedName(dialogs::DialogItems& d);
    bool listCommand(dialogs::DialogItems& d, int id, dialogs::Notify what);

    std::string directory_;
    std::string extension_;
    std::string pattern_;
    MacroActions& actions_;
    base::Host& host_;
};

class RunMacroProcedure : public MacroFileListProcedure {
public:
    RunMacroProcedure(std::string directory, MacroActions& actions, base::Host& host)
        : MacroFileListProcedure(std::move(directory), "tmc", actions, host) {}
    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

private:
    void runTyped(dialogs::DialogItems& d);
};

class MacroSourceProcedure : public MacroFileListProcedure {
public:
    MacroSourceProcedure(std::string directory, MacroActions& actions, MacroSourceChoices& choices,
                         base::Host& host)
        : MacroFileListProcedure(std::move(directory), "tms", actions, host), choices_(choices) {}
    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;
    // The outcome of the last Compile.
    const CompileFileResult& lastCompile() const { return last_; }

private:
    void compileTyped(dialogs::DialogItems& d);

    MacroSourceChoices& choices_;
    CompileFileResult last_;
};

// The end of a recording: the file is renamed, kept or discarded, and compiled.
class RecordedFileProcedure : public dialogs::DialogProcedure {
public:
    RecordedFileProcedure(std::string macroDir, std::string generatedName, MacroActions& actions,
                          base::Host& host)
        : macroDir_(std::move(macroDir)), generated_(std::move(generatedName)), actions_(actions),
          host_(host) {}
    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;
    // The file's name after the dialog (generated, or the one typed).
    const std::string& finalName() const { return generated_; }
    bool helpRequested = false;

private:
    bool renameTo(const std::string& name);

    std::string macroDir_;
    std::string generated_;
    MacroActions& actions_;
    base::Host& host_;
};

// The text the compiler's progress window shows after a failure: the message and the line.
std::string compileFailureText(const CompileFileResult& r);

} // namespace telvora::macro
