// Captures the Macro menu's windows under a real X server and window manager: the
// compiled macro files, the macro source files, the end of a recording, and the debugger
// in the middle of a run. Run by tests/app/macro_screenshot.sh.
// Usage: macro_menu_screenshot OUT_DIR
#include "app/program_wiring.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include "screenshot_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace telvora;
namespace fs = std::filesystem;

namespace {

// Set once from argv[1] before any shot is taken; every picture lands here as NAME.png.
QString outDir;

void saveShot(const QString& name) {
    test::saveRootShot(outDir + "/" + name + ".png");
}

// Once the dialog NAME is the top modal window: choose the list row, let it paint, act.
void whenDialog(const char* name, int row, std::function<void(QWidget*)> act) {
    // The timer has no parent and deletes itself once its dialog is found; until then it checks
    // every 50 ms.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, row, act] {
        auto* d = qobject_cast<dialogs::BuiltDialog*>(QApplication::activeModalWidget());
        // Any other modal window, or none, keeps the poll going; matching on the object name lets
        // several pollers wait at once without taking each other's dialog.
        if (!d || !d->isVisible() || d->objectName() != name) return;
        poll->stop();
        poll->deleteLater();
        // Control 100 is taken as the file list; a negative row, or a dialog without that list,
        // leaves the selection as the dialog set it.
        if (auto* files = qobject_cast<QListWidget*>(d->widget(100)); files && row >= 0)
            files->setCurrentRow(row);
        // The 800 ms let the selection paint before the shot; with d as the context object, the
        // action is dropped if the dialog is destroyed first.
        QTimer::singleShot(800, d, [d, act] { act(d); });
    });
    poll->start(50);
}

void write(const fs::path& p, const std::string& text) {
    // Binary mode keeps the \r\n line ends exactly as written.
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // A missing OUT_DIR exits with 2 before any window opens.
    if (argc < 2) {
        std::fprintf(stderr, "usage: macro_menu_screenshot OUT_DIR\n");
        return 2;
    }
    outDir = argv[1];
    const fs::path dir = fs::temp_directory_path() / "tv-macro-screens";
    // Clearing the scratch directory first leaves only the files written below in the dialogs'
    // lists; archive gives the directory list an entry.
    fs::remove_all(dir);
    fs::create_directories(dir / "archive");
    write(dir / "LOGON.TMS", "; Logs on to the club board\r\nSEND(\"guest^M\")\r\nEND\r\n");
    write(dir / "NEWS.TMS", "; Fetches the news\r\nSEND(\"news^M\")\r\nEND\r\n");
    write(dir / "COUNT.TMS", "; Counts to three, step by step\r\nn = 0\r\nSTEP\r\n"
                             "n = n + 1\r\nname$ = \"first\"\r\nn = n + 1\r\n"
                             "name$ = \"second\"\r\nn = n + 1\r\nEND\r\n");
    // Each compile writes a .tmc beside its source; only COUNT is compiled with debug information,
    // since the debugger shot runs it.
    macro::compileFile((dir / "LOGON.TMS").string());
    macro::compileFile((dir / "NEWS.TMS").string());
    macro::CompileOptions debug;
    debug.debug = true;
    macro::compileFile((dir / "COUNT.TMS").string(), debug);
    // BBS.TMS is written after the compiles and left uncompiled: it is the file the recording
    // dialog reports.
    write(dir / "BBS.TMS", "; Macro recorded\r\n\r\nSEND(\"dir^M\")\r\nHALT\r\nEND\r\n");

    shell::ProgramSettings settings;
    settings.macroDir = dir.string();
    settings.tfsDir = dir.string();
    // The settings file is kept in the scratch directory too.
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    window.resize(760, 520);
    window.show();
    window.activateWindow();

    // Runs COUNT.tmc and drives its debugger: a 400 ms tick with no debugger yet just waits, the
    // first four ticks that find one click control 1402, and the fifth takes the shot, answers
    // with control 2 and quits 300 ms later. The step count sits in a shared_ptr because the
    // lambda holding it is copied into the connection.
    auto debuggerShot = [&] {
        auto& interp = wiring.macros().interpreter();
        interp.start("COUNT.tmc", dir.string());
        auto* poll = new QTimer;
        auto steps = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [&, poll, steps] {
            auto* d = wiring.macroMenu().debugger();
            if (!d) return;
            if (*steps < 4) {
                ++*steps;
                test::clickDialogButton(d, 1402);
                return;
            }
            poll->stop();
            saveShot("macro-debugger");
            test::clickDialogButton(d, 2);
            QTimer::singleShot(300, qApp, &QApplication::quit);
        });
        poll->start(400);
    };
    // Starts 800 ms after show so the window manager has mapped the main window. Each poller is
    // armed before the call that opens its dialog, so it is already waiting when that dialog comes
    // up; the debugger run begins only after the recording dialog returns.
    QTimer::singleShot(800, [&] {
        whenDialog("RUNMACRO", 0, [](QWidget* d) {
            saveShot("macro-run-dialog");
            test::clickDialogButton(d, 2);
        });
        window.command(shell::cmd::MacroRun);
        whenDialog("MACRO", 2, [](QWidget* d) {
            saveShot("macro-files-dialog");
            test::clickDialogButton(d, 2);
        });
        window.command(shell::cmd::MacroFiles);
        whenDialog("MACROREC", -1, [](QWidget* d) {
            saveShot("macro-recorded-dialog");
            test::clickDialogButton(d, 2);
        });
        macro::RecordedFileProcedure rec(dir.string(), "BBS.TMS", wiring.macroMenu().actions(),
                                         window);
        dialogs::runBuiltInDialog("MACROREC", rec, &window);
        debuggerShot();
    });
    // If any dialog never shows, the program exits with 1 after a minute instead of hanging the
    // script; the normal path quits with 0.
    QTimer::singleShot(60000, qApp, [] {
        std::fprintf(stderr, "macro_menu_screenshot: timed out\n");
        QApplication::exit(1);
    });
    return application.exec();
}
