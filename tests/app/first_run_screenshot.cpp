// Walks through the first start as a new user meets it, under a real X server and window
// manager, and captures the screen: the session list that opens by itself on the folders
// the program set up, with the Local shell chosen ("first-start"), and that session
// started, the user's shell answering ("first-start-shell"). Run by tests/app/screenshot.sh.
// Usage: first_run_screenshot OUT_DIR EXAMPLES_DIR [SUFFIX]  (files NAME[SUFFIX].png)
#include "app/program_wiring.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/command_ids.h"
#include "shell/first_start.h"
#include "shell/settings_file.h"
#include "shell/ui/main_window.h"

#include "screenshot_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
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

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_run_screenshot OUT_DIR EXAMPLES_DIR [SUFFIX]\n");
        return 2;
    }
    outDir = argv[1];
    if (argc > 3) suffix = argv[3];
    const std::string settingsPath = shell::settingsFilePath(std::nullopt);
    auto settings = shell::loadSettingsFile(settingsPath);
    // As telvora starts for a new user.
    bool justSetUp = false;
    if (!settings.tfsDir) {
        shell::FirstStart first = shell::setUpFirstStart(settingsPath, settings);
        justSetUp = first.ok;
        if (first.ok) settings = first.settings;
    }
    const auto startup =
        shell::startupCommand(std::nullopt, settings.tfsDir.has_value(), justSetUp);
    shell::MainWindow window(settings, settingsPath);
    app::ProgramWiring wiring(window, startup);
    window.show();
    window.activateWindow();

    when([](QWidget* w) { return isDialog(w, "OPENSESSION"); },
         [&window](QWidget* w) {
             auto* d = static_cast<dialogs::BuiltDialog*>(w);
             if (auto* files = qobject_cast<QListWidget*>(d->widget(100))) {
                 const auto found = files->findItems(shell::kLocalShellSession, Qt::MatchExactly);
                 if (!found.isEmpty()) files->setCurrentItem(found.front()); // previews it
             }
             QTimer::singleShot(500, w, [w, &window] {
                 saveShot("first-start");
                 test::clickDialogButton(w, 107);
                 QTimer::singleShot(300, &window, [&window] {
                     window.command(shell::cmd::StartSession);
                     const std::string line = "echo TERM=$TERM; ls -d ~/.local/share/*/*\r";
                     QTimer::singleShot(1500, &window, [&window, line] {
                         window.program().send(
                             {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
                     });
                     QTimer::singleShot(3500, &window, [] {
                         saveShot("first-start-shell");
                         QApplication::exit(0); // the shell still runs: no close questions
                     });
                 });
             });
         });
    QTimer::singleShot(60000, qApp, [] {
        std::fprintf(stderr, "first_run_screenshot: timed out\n");
        QApplication::exit(1);
    });
    window.runStartup(startup);
    return application.exec();
}
