// telvora: the main program. Options that need no window (--help, --version, and the
// headless tools) run before the Qt application is made, so they work without a display.
#include "app/program_wiring.h"
#include "app/run_macro.h"
#include "macro/macro_cli.h"
#include "shell/command_line.h"
#include "shell/first_start.h"
#include "shell/settings_file.h"
#include "shell/ui/main_window.h"
#include "terminal/playback_dump.h"
#include "terminal/ui/image_transfer.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace telvora;

int main(int argc, char** argv) {
    // Headless playback to text needs no window.
    if (int rc = terminal::runPlaybackCommand(argc, argv, std::cout, std::cerr); rc >= 0) return rc;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (macro::isMacroCliCommand(args)) return macro::runMacroCli(args, std::cout, std::cerr);
    std::string runMacro;
    if (int rc = app::takeRunMacroOption(args, runMacro)) return rc;
    auto options = shell::parseOptions(args);
    if (options.help) {
        std::fputs(shell::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("telvora %s\n", TELVORA_VERSION);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "telvora: %s\nTry 'telvora --help' for more information.\n",
                     options.error.c_str());
        return 2;
    }

    const std::string settingsPath = shell::settingsFilePath(options.config);
    std::string why;
    auto settings = shell::loadSettingsFile(settingsPath, &why);
    if (!why.empty()) std::fprintf(stderr, "telvora: %s: %s\n", settingsPath.c_str(), why.c_str());

    if (!runMacro.empty())
        return app::runMacroUnattended(argc, argv, runMacro, options, std::move(settings),
                                       settingsPath);
    terminal::ui::preferPlainImageRequests();
    QApplication application(argc, argv);
    QApplication::setApplicationName("telvora");
    QApplication::setApplicationVersion(TELVORA_VERSION);
    // Ties the windows to the installed desktop entry and its icon (taskbars, Wayland).
    QGuiApplication::setDesktopFileName("org.telvora.Telvora");
    QApplication::setWindowIcon(QIcon::fromTheme("org.telvora.Telvora"));
    // A new user is set up in the per-user folders; only when that fails is System
    // Defaults asked.
    bool justSetUp = false;
    if (!settings.tfsDir) {
        shell::FirstStart first = shell::setUpFirstStart(settingsPath, settings);
        justSetUp = first.ok;
        if (first.ok)
            settings = std::move(first.settings);
        else
            std::fprintf(stderr, "telvora: cannot set up: %s\n", first.reason.c_str());
    }
    const bool installed = settings.tfsDir.has_value();
    shell::MainWindow window(std::move(settings), settingsPath);
    window.show();
    window.activateWindow();
    const auto startup = shell::startupCommand(options.firstArg, installed, justSetUp);
    app::ProgramWiring wiring(window, startup);
    window.runStartup(startup);
    return application.exec();
}
