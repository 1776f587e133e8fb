// The file-manager window over a live link to tvhost on a paced pty: the lists show the
// remote side, Copy>> starts a copy whose progress the window shows while the line
// moves, and Cancel && Keep stops it at once. With PCTOPC_SCREENSHOT=FILE the window is
// grabbed mid-copy (run under Xvfb for docs/).
#include "host_rig.h"
#include "pctopc/results.h"
#include "pctopc/ui/file_manager_window.h"
#include "pctopc/ui/port_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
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
    buttonNamed(&window, "C&opy>>")->click();
    ASSERT_TRUE(waitFor([&] { return window.model().linkProgress().bytesDone > 30000; }));
    if (const char* shot = std::getenv("PCTOPC_SCREENSHOT")) {
        QTest::qWait(200);
        window.grab().save(shot);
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
    EXPECT_TRUE(buttonNamed(&window, "C&opy>>")->isVisible()); // back to the buttons
}
