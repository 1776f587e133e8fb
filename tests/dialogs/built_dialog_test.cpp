/*
 * Checks that BuiltDialog turns a template read from DIALOGBOX text into Qt widgets, reads and
 * sets their state by control id, and reports F1, Escape and button clicks to its DialogProcedure
 * as (id, Notify) pairs. It also checks fixed-font edits, modeless built-in dialogs that delete
 * themselves after end(), and static-text mnemonics. Each template comes from fromText, which goes
 * through the same reader and designTemplate the program uses. Recorder fills item 101 in init and
 * ends the dialog with 7 when OK is clicked, so each test can see that the dialog called its
 * procedure.
 */
#include "dialogs/ui/built_dialog.h"

#include "dialogs/design_template.h"
#include "dialogs/dialog_text.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace telvora::dialogs;

namespace {

// Keeps every command notice in arrival order, so the test can check both the ids and their
// sequence.
struct Recorder : DialogProcedure {
    std::vector<std::pair<int, Notify>> seen;
    void init(DialogItems& items) override { items.setText(101, "start"); }
    void command(DialogItems& items, int id, Notify what) override {
        seen.emplace_back(id, what);
        // Ending with 7 rather than an id lets the test tell that result() came from this call.
        if (id == IdOk) items.end(7);
    }
};

// HELPID 12 makes F1 report id 12, and the buttons have no ID, so they take the ids OK and Cancel.
const char* kText = "DIALOGBOX 0, 0, 200, 100, 4, \"Test\"\r\n"
                    "HELPID 12\r\n"
                    "EDIT 10, 10, 100, 12, A$, ID 101, MAXLEN 5\r\n"
                    "LISTBOX 10, 30, 100, 40, L$, S$, ID 102\r\n"
                    "DEFPUSHBUTTON 10, 80, 40, 14, \"&OK\"\r\n"
                    "CANCELBUTTON 60, 80, 40, 14, \"Cancel\"\r\n"
                    "DEND\r\n";

// The template of a text, made as the program makes its own dialogs.
std::optional<DialogTemplate> fromText(std::string_view text) {
    // A failed read gives nullopt, so ASSERT_TRUE(t) stops the test before anything is built from
    // a broken design.
    const DialogTextRead read = readDialogText(text);
    if (!read.ok()) return std::nullopt;
    return designTemplate(read.design, "T");
}

} // namespace

TEST(BuiltDialog, BuildsWidgetsAndForwardsEventsById) {
    auto t = fromText(kText);
    ASSERT_TRUE(t);
    Recorder proc;
    BuiltDialog d(*t, &proc);
    d.show();
    // "start" here shows that init had already filled the edit by the time show() returned.
    EXPECT_EQ(d.text(101), "start");
    auto* edit = qobject_cast<QLineEdit*>(d.widget(101));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->maxLength(), 5);
    // After the list holds {"one", "two"}, selecting index 1 makes text() return the selected
    // entry, "two".
    d.setListItems(102, {"one", "two"});
    d.setSelection(102, 1);
    EXPECT_EQ(d.text(102), "two");
    d.setEnabled(2, false);
    EXPECT_FALSE(d.enabled(2));

    QTest::keyClick(&d, Qt::Key_F1);
    QTest::keyClick(&d, Qt::Key_Escape);
    QTest::mouseClick(qobject_cast<QPushButton*>(d.widget(1)), Qt::LeftButton);
    // Exactly three notices: setText, setSelection and setEnabled above send none, and each key or
    // click sends one.
    ASSERT_EQ(proc.seen.size(), 3u);
    EXPECT_EQ(proc.seen[0], std::make_pair(12, Notify::Help));
    EXPECT_EQ(proc.seen[1], std::make_pair(IdCancel, Notify::Clicked));
    EXPECT_EQ(proc.seen[2], std::make_pair(IdOk, Notify::Clicked));
    // The OK click reached Recorder, which called end(7).
    EXPECT_EQ(d.result(), 7);
}

TEST(BuiltDialog, FixedFontControlsAndModelessDialogs) {
    auto t = fromText("DIALOGBOX 0, 0, 100, 40\r\n"
                      "EDIT 4, 4, 90, 12, A$, ID 100, READONLY, FIXED\r\n"
                      "EDIT 4, 20, 90, 12, B$, ID 101\r\n"
                      "DEND\r\n");
    ASSERT_TRUE(t);
    Recorder proc;
    BuiltDialog d(*t, &proc);
    // Compares family names, because the fixed font and the dialog font may still differ in size.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(d.widget(100)->font().family(), fixed);
    EXPECT_NE(d.widget(101)->font().family(), fixed);

    // A modeless dialog: open returns at once with it shown; end() finishes and deletes it.
    QPointer<BuiltDialog> open = openBuiltInDialog("SYSTEM", proc, nullptr);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isVisible());
    EXPECT_FALSE(open->isModal());
    EXPECT_EQ(open->text(101), "start");
    QSignalSpy finished(open.data(), &QDialog::finished);
    open->end(IdCancel);
    EXPECT_EQ(finished.count(), 1);
    // end() schedules deletion, and only flushing the posted DeferredDelete events destroys the
    // dialog and clears the QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open);
    // An unknown dialog name gives a null pointer and opens no window.
    EXPECT_FALSE(openBuiltInDialog("NO-SUCH-DIALOG", proc, nullptr));
}

// A static text's "&x" is shown as a mnemonic, never as a raw ampersand, and Alt+x moves
// the focus to the control after it, skipping other statics and group boxes.
TEST(BuiltDialog, StaticTextMnemonicsFocusTheNextControl) {
    auto t = fromText("DIALOGBOX 0, 0, 160, 80\r\n"
                      "LTEXT 4, 4, 40, 10, \"&Name:\"\r\n"
                      "EDIT 50, 4, 100, 12, A$, ID 101\r\n"
                      "LTEXT 4, 20, 40, 10, \"&Where:\"\r\n"
                      "LTEXT 50, 20, 100, 10, \"\", ID 102\r\n"
                      "GROUPBOX 4, 34, 60, 30, \"Kind\"\r\n"
                      "LISTBOX 70, 34, 80, 30, L$, S$, ID 103\r\n"
                      "CANCELBUTTON 4, 66, 40, 12, \"Cancel\"\r\n"
                      "DEND\r\n");
    ASSERT_TRUE(t);
    Recorder proc;
    BuiltDialog d(*t, &proc);
    d.show();
    // Alt shortcuts reach only the active window, so the test waits for activation before pressing
    // them.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // The first LTEXT has no id, so it is reached by its list index.
    auto* name = qobject_cast<QLabel*>(d.control(0));
    auto* path = qobject_cast<QLabel*>(d.widget(102));
    ASSERT_TRUE(name && path);
    EXPECT_EQ(name->buddy(), d.widget(101));
    d.setText(102, "/tmp/a&b");
    EXPECT_EQ(path->buddy(), nullptr); // text set at run time is shown as it stands
    EXPECT_EQ(d.text(102), "/tmp/a&b");

    // After "&Where:" come label 102 and a group box, both skipped, so the focus lands on list
    // 103.
    QTest::keyClick(&d, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(d.focusId(), 103);
    QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(d.focusId(), 101);
}
