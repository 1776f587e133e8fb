// The file-manager window as the running program opens it: a PC-to-PC session in the main
// window whose line leads to tvhost through a relay paced to 11,520 bytes a second. The
// program's link logs on and opens the window; the lists show the remote side, Copy>> asks
// for confirmation (XFCONFIRM) and starts a copy whose progress window (PCPCXFFILEL)
// counts while the line moves, Cancel && Keep stops it at once, and Exit ends the link
// and the connection. Under Xvfb for docs/: PCTOPC_SCREENSHOT=FILE grabs the progress
// window mid-copy, PCTOPC_CONFIRM_SCREENSHOT=FILE the confirmation.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "dialogs/ui/built_dialog.h"
#include "host_rig.h"
#include "pctopc/results.h"
#include "pctopc/ui/file_manager_window.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::pctopc;
namespace fs = std::filesystem;

namespace {

QPushButton* buttonNamed(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

TEST(FileManagerWindow, CopiesOverTheLineAndCancelsAtOnce) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "pctopc" / "window";
    fs::remove_all(dir);
    fs::create_directories(dir / "host" / "DOCS");
    fs::create_directories(dir / "local");
    std::ofstream(dir / "BHOSTARO.BAT", std::ios::binary) << "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r";
    constexpr std::size_t kArchiveSize = 200000;
    test::writeFile(dir / "host" / "REPORT.TXT", {'r'}, 1700000000);
    test::writeFile(dir / "host" / "ARCHIVE.ZIP", test::randomBytes(kArchiveSize, 5), 1700000000);
    test::writeFile(dir / "local" / "notes.txt", {'n'});
    test::HostLine host(dir, 11520);
    ASSERT_TRUE(host.ok()) << host.error();

    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = (dir / "local").string();
    settings.ports[0] = host.linePath();
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.sessionType = session::kPcToPcSession;
    session::SetText(c.record.logonPassword, "plumb");
    c.fileName = "window.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(test::runUntil([&] { return wiring.pcToPc().fileManager() != nullptr; }, 30000));
    ui::FileManagerWindow& fm = *wiring.pcToPc().fileManager();
    std::vector<int> asked;
    fm.answerQuestion = [&](int id, std::string_view) {
        asked.push_back(id);
        return true;
    };
    fm.resize(860, 420);
    ASSERT_TRUE(test::runUntil([&] { return !fm.model().running(); }, 60000));

    QStringList texts;
    for (auto* l : fm.findChildren<QListWidget*>())
        for (int i = 0; i < l->count(); ++i)
            texts << l->item(i)->text();
    EXPECT_TRUE(texts.contains("report.txt"));
    EXPECT_TRUE(texts.contains("archive.zip"));
    EXPECT_TRUE(texts.contains("[docs]"));
    EXPECT_TRUE(texts.contains("[-c-]"));
    EXPECT_TRUE(texts.contains("notes.txt"));

    fm.model().remoteSelected = {"ARCHIVE.ZIP"};
    // The confirmation is modal: it is answered from inside its own event loop.
    std::string confirmTitle, direction;
    std::vector<std::string> queued;
    bool managerHidden = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<dialogs::BuiltDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        confirmTitle = d->windowTitle().toStdString();
        direction = d->text(confirm_id::Direction);
        queued = d->listItems(confirm_id::Files);
        managerHidden = !fm.isVisible();
        if (const char* shot = std::getenv("PCTOPC_CONFIRM_SCREENSHOT")) d->grab().save(shot);
        buttonNamed(d, "&OK")->click();
    });
    buttonNamed(&fm, "C&opy>>")->click();
    EXPECT_EQ(confirmTitle, "Pc to Pc Confirmation");
    EXPECT_EQ(direction, "Transfer Files from - \"REMOTE\"-to-\"THIS\" - Computer");
    EXPECT_EQ(queued, std::vector<std::string>{"archive.zip"});
    EXPECT_TRUE(managerHidden);
    ASSERT_TRUE(test::runUntil([&] { return fm.model().linkProgress().bytesDone > 30000; }, 60000));
    ASSERT_NE(fm.progressWindow(), nullptr);
    EXPECT_FALSE(fm.isVisible()); // hidden while the copy runs
    EXPECT_EQ(fm.progressWindow()->text(progress_id::Name), "archive.zip");
    if (const char* shot = std::getenv("PCTOPC_SCREENSHOT")) {
        QTest::qWait(200);
        fm.progressWindow()->grab().save(shot);
    }
    QPushButton* keep = buttonNamed(&fm, "Cancel && &Keep");
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->isVisible());
    keep->click();
    ASSERT_TRUE(test::runUntil([&] { return !fm.model().running(); }, 10000));
    EXPECT_EQ(fm.model().lastResult(), kUserCancelled);
    // Kept as far as it came, not run to the end of the file first.
    ASSERT_TRUE(fs::exists(dir / "local" / "archive.zip"));
    EXPECT_LT(fs::file_size(dir / "local" / "archive.zip"), kArchiveSize);
    EXPECT_EQ(fm.progressWindow(), nullptr);
    EXPECT_TRUE(buttonNamed(&fm, "C&opy>>")->isVisible()); // the window is back

    // Exit ends the link, gives the line back and closes the connection.
    EXPECT_TRUE(window.program().lineClaimed());
    fm.reject();
    ASSERT_TRUE(test::runUntil([&] { return !wiring.pcToPc().running(); }, 10000));
    EXPECT_FALSE(window.program().lineClaimed());
    EXPECT_FALSE(window.program().port());
}
