// The open dialog built by the dialog builder: masked password, OK opens the typed name.
#include "dialogs/ui/built_dialog.h"
#include "fake_host.h"
#include "session/session_dialog_procs.h"
#include "session/session_file.h"
#include "temp_dir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace telvora::session;
using telvora::dialogs::BuiltDialog;

// The OPENSESSION template is built into real Qt widgets with an OpenSessionProcedure attached.
// The test checks that the password edit masks its input and accepts at most 11 characters, then
// clicks OK and expects the procedure to open the file.
TEST(SessionDialogsUi, OpenDialogOpensTheTypedNameWithAMaskedPassword) {
    int argc = 1;
    char arg0[] = "t";
    char* argv[] = {arg0};
    // Widgets cannot be created before a QApplication exists. QApplication keeps references to
    // argc and argv, so both stay alive in locals for the whole test.
    QApplication app(argc, argv);
    telvora::test::TempDir dir;
    SessionRecord r;
    r.passwordProtected = 1;
    SetText(r.sessionPassword, "pw");
    ASSERT_TRUE(WriteSessionFile(dir.file("Work.tsf"), r, {}, nullptr).ok());

    telvora::test::FakeHost host;
    CurrentSession current;
    OpenSessionProcedure proc(current, dir.path(), host);
    BuiltDialog d(*telvora::dialogs::builtInDialog("OPENSESSION"), &proc);
    d.show();
    for (const char* name : {"PASSWORD", "SAVE"})
        ASSERT_TRUE(telvora::dialogs::builtInDialog(name)) << name;
    auto* password = qobject_cast<QLineEdit*>(d.widget(open_ids::Password));
    ASSERT_TRUE(password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->maxLength(), 11);

    // The lower-case "work" still opens "Work.tsf": the name is matched without regard to case,
    // and the current session records the name as it is stored on disk.
    d.setText(open_ids::Name, "work");
    d.setEnabled(open_ids::Password, true);
    d.setText(open_ids::Password, "pw");
    QTest::mouseClick(qobject_cast<QPushButton*>(d.widget(open_ids::Ok)), Qt::LeftButton);
    EXPECT_EQ(d.result(), telvora::dialogs::IdOk);
    EXPECT_EQ(current.fileName, "Work.tsf");
    // An empty box list shows that the password was accepted without any message.
    EXPECT_TRUE(host.boxes.empty());
}
