// The first minutes of a new user, through the main window as telvora builds it: message
// boxes asked from inside our own dialogs, System Defaults from an empty home, and Open
// Session on the directory it set up, with the example session file.
#include "app/program_wiring.h"
#include "base/string_table.h"
#include "dialogs/ui/built_dialog.h"
#include "modal_script.h"
#include "shell/command_ids.h"
#include "shell/first_start.h"
#include "shell/settings_file.h"
#include "shell/ui/main_window.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using dialogs::BuiltDialog;
using test::click;
using test::dlg;

using test::ModalScript;

fs::path emptyHome(const char* name) {
    const fs::path home = fs::temp_directory_path() / name;
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    unsetenv("TELVORA_CONFIG"); // the settings file where a new user's would be
    return home;
}

void showAndActivate(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A set-up program in a fresh home, shown and active, that notes every attention request.
struct InstalledWindow {
    fs::path home;
    shell::MainWindow window;
    bool attentionSeen = false;
    QTimer watch;

    explicit InstalledWindow(const char* name)
        : home(emptyHome(name)), window(installedIn(home), (home / "telvora.ini").string()) {
        showAndActivate(window);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            attentionSeen =
                attentionSeen || window.program().activity().attention != shell::Attention::None;
        });
        watch.start(5);
    }
    static shell::ProgramSettings installedIn(const fs::path& home) {
        shell::ProgramSettings s;
        s.tfsDir = home.string();
        return s;
    }
};

} // namespace

// The question asked from inside System Defaults shows at once over that dialog: the
// program is in front, even though the main window itself is not the active window.
TEST(FirstRun, BoxFromAModalDialogShowsAtOnceOverIt) {
    InstalledWindow t("tv-first-run-box");
    QPointer<QWidget> system;
    bool overTheDialog = false;
    ModalScript script;
    script.dialog("SYSTEM", [&](QWidget* d) {
        system = d;
        dlg(d)->setText(101, (t.home / "not-yet").string());
        click(d, 111);
    });
    script.box("Create - ", QMessageBox::No,
               [&](QWidget* box) { overTheDialog = system && box->parentWidget() == system; });
    script.dialog("SYSTEM", [](QWidget* d) { click(d, 2); });
    script.run([&] { t.window.command(shell::cmd::SystemDefaults); });

    EXPECT_FALSE(t.attentionSeen);
    EXPECT_TRUE(overTheDialog);
    EXPECT_FALSE(fs::exists(t.home / "not-yet"));
}

// Minimised, the program is not in front: the box waits for the user with an attention
// request, and comes up once the window is back.
TEST(FirstRun, BoxWhileMinimisedWaitsForAttention) {
    InstalledWindow t("tv-first-run-minimised");
    t.window.showMinimized();
    QApplication::processEvents();
    ASSERT_FALSE(t.window.isActive());
    bool minimisedAtBox = true;
    ModalScript script;
    script.box("Not enough memory", QMessageBox::Ok,
               [&](QWidget*) { minimisedAtBox = t.window.isMinimized(); });
    script.run([&] { t.window.messageBox(base::BoxKind::Ok, 4014, base::str(4014)); });
    EXPECT_TRUE(t.attentionSeen);
    EXPECT_FALSE(minimisedAtBox);
    EXPECT_EQ(t.window.program().activity().attention, shell::Attention::None);
}

// When the program could not set itself up (the start-up asks, as it does when the
// per-user folders cannot be made): "not installed", System Defaults with the per-user
// folders filled in, one question, the folders and the settings file made; Open Session
// then lists the session-file directory, opens the example session and starts it on its
// exec: port. Later changes of the directory are followed by the next Open Session.
TEST(FirstRun, SetUpFromAnEmptyHomeThenOpenTheExampleSession) {
    const fs::path home = emptyHome("tv-first-run-setup");
    const fs::path data = home / ".local/share/telvora";
    const std::string settingsPath = shell::settingsFilePath(std::nullopt);
    ASSERT_EQ(settingsPath, (home / ".config/telvora/telvora.ini").string());
    shell::ProgramSettings settings = shell::loadSettingsFile(settingsPath);
    ASSERT_FALSE(settings.tfsDir);
    settings.ports[0] = "exec:sh -c \"echo example-up; exec cat\"";
    const auto startup = shell::startupCommand(std::nullopt, false);
    shell::MainWindow window(settings, settingsPath);
    app::ProgramWiring wiring(window, startup);
    showAndActivate(window);

    std::string offered;
    ModalScript setup;
    setup.box("not installed properly", QMessageBox::Ok);
    setup.dialog("SYSTEM", [&](QWidget* d) {
        offered = dlg(d)->text(101);
        click(d, 111);
    });
    setup.box("Create - ", QMessageBox::Yes);
    setup.run([&] {
        window.runStartup(startup);
        // System Defaults opens from the event loop
        test::runUntil([&] { return fs::exists(settingsPath); }, 20000);
    });
    EXPECT_EQ(offered, (data / "sessions").string());
    for (const char* sub : {"sessions", "downloads", "macros", "captures"})
        EXPECT_TRUE(fs::is_directory(data / sub)) << sub;
    const shell::ProgramSettings written = shell::loadSettingsFile(settingsPath);
    EXPECT_EQ(written.tfsDir.value_or(""), (data / "sessions").string());
    EXPECT_EQ(written.captureDir, (data / "captures").string());

    fs::copy_file(fs::path(TELVORA_EXAMPLES_DIR) / "shell.tsf", data / "sessions" / "shell.tsf");
    std::string listedDir;
    std::vector<std::string> listed;
    ModalScript open;
    open.dialog("OPENSESSION", [&](QWidget* d) {
        listedDir = dlg(d)->text(110);
        listed = dlg(d)->listItems(100);
        dlg(d)->setText(111, "shell.tsf");
        click(d, 107);
    });
    open.run([&] { window.command(shell::cmd::OpenSession); });
    EXPECT_EQ(listedDir, (data / "sessions").string());
    EXPECT_EQ(listed, std::vector<std::string>{"shell.tsf"});
    ASSERT_TRUE(window.program().sessionOpen());
    EXPECT_TRUE(window.windowTitle().contains("Terminal Session - SHELL.TSF"));
    window.command(shell::cmd::StartSession);
    EXPECT_TRUE(window.program().port());
    EXPECT_EQ(window.program().activity().state, shell::state::Terminal);
    window.command(shell::cmd::StartSession); // a program's line hangs up over a few ticks
    test::runUntil([&] { return !window.program().port(); }, 20000);
    ASSERT_FALSE(window.program().port());

    const fs::path moved = home / "elsewhere";
    ModalScript change;
    change.dialog("SYSTEM", [&](QWidget* d) {
        dlg(d)->setText(101, moved.string());
        click(d, 111);
    });
    change.box("Create - ", QMessageBox::Yes);
    change.run([&] { window.command(shell::cmd::SystemDefaults); });
    ModalScript reopen;
    reopen.dialog("OPENSESSION", [&](QWidget* d) {
        listedDir = dlg(d)->text(110);
        click(d, 2);
    });
    reopen.run([&] { window.command(shell::cmd::OpenSession); });
    EXPECT_EQ(listedDir, moved.string());
}

// From an empty home as telvora starts: the per-user folders are set up without a
// question, the session list opens by itself and offers the Local shell, and Start gives
// the user's shell, told it runs on a VT-102.
TEST(FirstRun, FromAnEmptyHomeTheSessionListOffersTheLocalShell) {
    const fs::path home = emptyHome("tv-first-run-shell");
    setenv("SHELL", "/bin/bash", 1);
    const std::string settingsPath = shell::settingsFilePath(std::nullopt);
    const shell::ProgramSettings settings = shell::loadSettingsFile(settingsPath);
    ASSERT_FALSE(settings.tfsDir);
    shell::FirstStart first = shell::setUpFirstStart(settingsPath, settings);
    ASSERT_TRUE(first.ok) << first.reason;
    const auto startup =
        shell::startupCommand(std::nullopt, first.settings.tfsDir.has_value(), first.ok);
    EXPECT_FALSE(startup.notInstalled);
    shell::MainWindow window(first.settings, settingsPath);
    app::ProgramWiring wiring(window, startup);
    showAndActivate(window);
    std::string received;
    auto monitor = window.program().onLineEvent;
    window.program().onLineEvent = [&](shell::Program::LineEvent e,
                                       std::span<const std::uint8_t> bytes) {
        if (e == shell::Program::LineEvent::Received) received.append(bytes.begin(), bytes.end());
        if (monitor) monitor(e, bytes);
    };

    std::vector<std::string> listed;
    ModalScript open; // the first window is the session list: no box before it
    open.dialog("OPENSESSION", [&](QWidget* d) {
        listed = dlg(d)->listItems(100);
        dlg(d)->setText(111, shell::kLocalShellSession);
        click(d, 107);
    });
    open.run([&] { window.runStartup(startup); });
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Local shell.tsf"), listed.end());
    ASSERT_TRUE(window.program().sessionOpen());
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(window.program().port());
    const std::string line = "echo TERM=$TERM; echo $((6*7))-ok\r";
    window.program().send({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
    test::runUntil([&] { return received.find("42-ok") != std::string::npos; }, 20000);
    EXPECT_NE(received.find("TERM=vt102"), std::string::npos) << received;
    EXPECT_NE(received.find("42-ok"), std::string::npos) << received;
}

} // namespace telvora
