// Walks through the first start as a new user meets it, under a real X server and window
// manager, and captures the screen at each dialog: the "not installed" message over the
// empty main window, System Defaults with its per-user
// folders, the one question that creates them, and Open Session on the session folder
// with the example session chosen. Run by tests/app/screenshot.sh.
// Usage: first_run_screenshot OUT_DIR EXAMPLES_DIR [SUFFIX]  (files NAME[SUFFIX].png)
#include "app/program_wiring.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/command_ids.h"
#include "shell/settings_file.h"
#include "shell/ui/main_window.h"

#include "screenshot_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>

using namespace telvora;

namespace {

QString outDir;
QString suffix;

void saveShot(const QString& name) {
    test::saveRootShot(outDir + "/" + name + suffix + ".png");
}

// Once the top modal window matches, lets it paint and settle, then acts.
void when(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, match, act] {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || !top->isVisible() || !match(top)) return;
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(1000, top, [top, act] { act(top); });
    });
    poll->start(50);
}

bool isDialog(QWidget* w, const char* name) {
    auto* d = qobject_cast<dialogs::BuiltDialog*>(w);
    return d && d->objectName() == name;
}

bool isBox(QWidget* w, const char* text) {
    auto* b = qobject_cast<QMessageBox*>(w);
    return b && b->text().contains(text);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_run_screenshot OUT_DIR EXAMPLES_DIR [SUFFIX]\n");
        return 2;
    }
    outDir = argv[1];
    if (argc > 3) suffix = argv[3];
    const std::filesystem::path examples = argv[2];
    const std::string settingsPath = shell::settingsFilePath(std::nullopt);
    auto settings = shell::loadSettingsFile(settingsPath);
    const auto startup = shell::startupCommand(std::nullopt, settings.tfsDir.has_value());
    shell::MainWindow window(settings, settingsPath);
    app::ProgramWiring wiring(window, startup);
    window.show();
    window.activateWindow();

    when([](QWidget* w) { return isBox(w, "not installed"); },
         [](QWidget* w) {
             saveShot("first-start");
             static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
         });
    when([](QWidget* w) { return isDialog(w, "SYSTEM"); },
         [&](QWidget* w) {
             saveShot("system-defaults");
             when([](QWidget* b) { return isBox(b, "Create"); },
                  [](QWidget* b) {
                      saveShot("system-defaults-create");
                      static_cast<QMessageBox*>(b)->button(QMessageBox::Yes)->click();
                  });
             test::clickDialogButton(w, 111);
         });
    // After the set-up: the example session in the session folder, and Open Session.
    QTimer openLater;
    QObject::connect(&openLater, &QTimer::timeout, [&] {
        if (!window.program().settings().tfsDir || QApplication::activeModalWidget()) return;
        openLater.stop();
        const std::filesystem::path sessions = *window.program().settings().tfsDir;
        std::error_code ec;
        std::filesystem::copy_file(examples / "shell.tsf", sessions / "shell.tsf",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        when([](QWidget* w) { return isDialog(w, "OPENSESSION"); },
             [](QWidget* w) {
                 auto* d = static_cast<dialogs::BuiltDialog*>(w);
                 if (auto* files = qobject_cast<QListWidget*>(d->widget(100)))
                     files->setCurrentRow(0); // previews its notes and type
                 QTimer::singleShot(500, w, [w] {
                     saveShot("open-session");
                     test::clickDialogButton(w, 2);
                     QTimer::singleShot(300, qApp, &QApplication::quit);
                 });
             });
        window.command(shell::cmd::OpenSession);
    });
    openLater.start(100);
    QTimer::singleShot(60000, qApp, [] {
        std::fprintf(stderr, "first_run_screenshot: timed out\n");
        QApplication::exit(1);
    });
    window.runStartup(startup);
    return application.exec();
}
