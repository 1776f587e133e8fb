/*
 * Runs one macro with nobody at the program. An offscreen QApplication hosts an UnattendedWindow
 * and its wiring, and the named session is opened if there is one. The macro then starts, either
 * from a compiled .tmc or by compiling a source file here. Boxes are printed and declined, and one
 * with the id kFault marks the run faulted. When the interpreter reports the end of the macro, a
 * queued exit stops the event loop. The result is 1 after a failed open, a failed start or a
 * fault, and otherwise the loop's own code.
 */
#include "app/run_macro.h"

#include "app/macro_window_program.h"
#include "app/program_wiring.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "macro/interpreter.h"
#include "session/current_session.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace telvora::app {

namespace {

constexpr int kFault = 4050;

// The main window with nobody to answer its boxes: each is written to standard error and
// answered as declining would (OK, No, Cancel), so nothing waits and nothing is replaced.
class UnattendedWindow : public shell::MainWindow {
public:
    using MainWindow::MainWindow;
    base::Button messageBox(base::BoxKind kind, int textId, const std::string& text) override {
        std::fprintf(stderr, "telvora: %s\n", text.c_str());
        // Read when the macro ends and again after exec, where it turns the exit code into 1.
        if (textId == kFault) faulted = true;
        switch (kind) {
        case base::BoxKind::Ok: return base::Button::Ok;
        case base::BoxKind::YesNo: return base::Button::No;
        case base::BoxKind::YesNoCancel: return base::Button::Cancel;
        }
        return base::Button::Ok;
    }
    bool isActive() const override { return true; } // no one to call to the front
    bool faulted = false;
};

// The comparison ignores case, so "RUN.TMC" and "run.Tmc" both give ".tmc". The unsigned char cast
// keeps tolower defined for bytes above 127.
bool endsWithTmc(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tmc";
}

bool startMacro(macro::Interpreter& interp, const std::string& file) {
    namespace fs = std::filesystem;
    // The interpreter loads a .tmc itself, from a bare file name and an absolute directory. Any
    // other file is read whole and compiled here.
    if (endsWithTmc(file)) {
        const fs::path p = fs::absolute(file);
        return interp.start(p.filename().string(), p.parent_path().string());
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "telvora: %s: cannot open\n", file.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    macro::CompileResult r = macro::compileMacro(text.str());
    if (!r.ok()) {
        // The format is file:line: error code: text, followed by the offending line indented on
        // its own line.
        std::fprintf(stderr, "%s:%d: error %d: %s\n    %s\n", file.c_str(), r.error.line,
                     r.error.code, macro::compileErrorText(r.error.code).c_str(),
                     r.error.lineText.c_str());
        return false;
    }
    return interp.startCompiled(r.macro, fs::path(file).filename().string());
}

} // namespace

int takeRunMacroOption(std::vector<std::string>& args, std::string& file) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--run-macro") continue;
        // A second --run-macro is a usage error because file is already set, and so is one with no
        // argument after it.
        if (i + 1 >= args.size() || !file.empty()) {
            std::fputs("telvora: --run-macro needs one macro file\n", stderr);
            return 2;
        }
        file = args[i + 1];
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i + 2));
        // Steps back so that the element which moved into slot i is examined. At i = 0 the
        // unsigned wrap is undone by the loop's ++i.
        --i;
    }
    return 0;
}

int runMacroUnattended(int argc, char** argv, const std::string& file,
                       const shell::Options& options, shell::ProgramSettings settings,
                       const std::string& settingsPath) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("telvora");
    UnattendedWindow window(std::move(settings), settingsPath);
    ProgramWiring wiring(window);
    auto& program = window.program();
    if (options.firstArg) {
        session::CurrentSession opened;
        opened.reset();
        if (!session::OpenSessionAtStartUp(opened, *options.firstArg,
                                           program.settings().tfsDir.value_or("."), &window))
            return 1;
        program.openSession(opened, true);
    }
    wiring.macros().program().setUnattended(true);
    dialogs::setUnattended(true);
    wiring.macros().onMacroEnded = [&window] {
        const int code = window.faulted ? 1 : 0;
        // The exit is queued rather than called directly. A macro that ends inside startMacro,
        // before exec runs, therefore still stops the loop once it starts.
        QTimer::singleShot(0, qApp, [code] { QApplication::exit(code); });
    };
    if (!startMacro(wiring.macros().interpreter(), file)) return 1;
    const int code = application.exec();
    // Cleared so that the callback, which refers to the window, cannot run after this function
    // returns.
    wiring.macros().onMacroEnded = nullptr;
    return window.faulted ? 1 : code;
}

} // namespace telvora::app
