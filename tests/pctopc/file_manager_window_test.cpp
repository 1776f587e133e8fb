// The file-manager window over a live link to tvhost on a paced pty: the lists show the
// remote side, Copy>> asks for confirmation (XFCONFIRM) and starts a copy whose progress
// window (PCPCXFFILEL) counts while the line moves, and Cancel && Keep stops it at once.
// Under Xvfb for docs/: PCTOPC_SCREENSHOT=FILE grabs the progress window mid-copy,
// PCTOPC_CONFIRM_SCREENSHOT=FILE the confirmation.
#include "dialogs/ui/built_dialog.h"
#include "host_rig.h"
#include "pctopc/results.h"
#include "pctopc/ui/file_manager_window.h"
#include "pctopc/ui/port_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::pctopc;

namespace {

QPushButton* buttonNamed(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

bool waitFor(const std::function<bool()>& cond, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(20);
    return cond();
}

} // namespace

TEST(FileManagerWindow, CopiesOverTheLineAndCancelsAtOnce) {
    test::HostRig rig(test::RigOptions{"window", "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r", 11520});
    ASSERT_TRUE(rig.ok()) << rig.error();
    test::writeFile(rig.hostDir() / "REPORT.TXT", {'r'}, 1700000000);
    test::writeFile(rig.hostDir() / "ARCHIVE.ZIP", test::randomBytes(200000, 5), 1700000000);
    std::filesystem::create_directories(rig.hostDir() / "DOCS");
    test::writeFile(rig.localDir() / "notes.txt", {'n'});
    ASSERT_EQ(rig.logon("plumb"), kOk);

    ui::FileManagerWindow window(rig.link(), rig.localDir().string());
    std::vector<int> asked;
    window.answerQuestion = [&](int id, std::string_view) {
        asked.push_back(id);
        return true;
    };
    ui::PortDriver driver(rig.port(), rig.link());
    driver.attach(&window.model(), [&] { window.updateProgress(); });
    window.resize(860, 420);
    window.show();
    window.start();
    ASSERT_TRUE(waitFor([&] { return !window.model().running(); }));

    auto lists = window.findChildren<QListWidget*>();
    QStringList texts;
    for (auto* l : lists)
        for (int i = 0; i < l->count(); ++i)
            texts << l->item(i)->text();
    EXPECT_TRUE(texts.contains("report.txt"));
    EXPECT_TRUE(texts.contains("archive.zip"));
    EXPECT_TRUE(texts.contains("[docs]"));
    EXPECT_TRUE(texts.contains("[-c-]"));
    EXPECT_TRUE(texts.contains("notes.txt"));

    window.model().remoteSelected = {"ARCHIVE.ZIP"};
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
        managerHidden = !window.isVisible();
        if (const char* shot = std::getenv("PCTOPC_CONFIRM_SCREENSHOT")) d->grab().save(shot);
        buttonNamed(d, "&OK")->click();
    });
    buttonNamed(&window, "C&opy>>")->click();
    EXPECT_EQ(confirmTitle, "Pc to Pc Confirmation");
    EXPECT_EQ(direction, "Transfer Files from - \"REMOTE\"-to-\"THIS\" - Computer");
    EXPECT_EQ(queued, std::vector<std::string>{"archive.zip"});
    EXPECT_TRUE(managerHidden);
    ASSERT_TRUE(waitFor([&] { return window.model().linkProgress().bytesDone > 30000; }));
    ASSERT_NE(window.progressWindow(), nullptr);
    EXPECT_FALSE(window.isVisible()); // hidden while the copy runs
    EXPECT_EQ(window.progressWindow()->text(progress_id::Name), "archive.zip");
    if (const char* shot = std::getenv("PCTOPC_SCREENSHOT")) {
        QTest::qWait(200);
        window.progressWindow()->grab().save(shot);
    }
    QPushButton* keep = buttonNamed(&window, "Cancel && &Keep");
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->isVisible());
    QElapsedTimer t;
    t.start();
    keep->click();
    ASSERT_TRUE(waitFor([&] { return !window.model().running(); }, 10000));
    EXPECT_LT(t.elapsed(), 3000); // not after the rest of the file
    EXPECT_EQ(window.model().lastResult(), kUserCancelled);
    EXPECT_TRUE(std::filesystem::exists(rig.localDir() / "archive.zip"));
    EXPECT_EQ(window.progressWindow(), nullptr);
    EXPECT_TRUE(buttonNamed(&window, "C&opy>>")->isVisible()); // the window is back
}
