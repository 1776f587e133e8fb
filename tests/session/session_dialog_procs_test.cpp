// The open, save-as and password dialog procedures, driven through their control ids
// without a window.
#include "base/message_ids.h"
#include "dialogs/dialog_template.h"
#include "fake_host.h"
#include "session/session_dialog_procs.h"
#include "session/session_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace telvora::session;
using telvora::dialogs::IdOk;
using telvora::dialogs::MemoryDialogItems;
using telvora::dialogs::Notify;
using telvora::test::FakeHost;
using telvora::test::TempDir;

namespace {

MemoryDialogItems Items(const char* name) {
    auto t = telvora::dialogs::builtInDialog(name);
    EXPECT_TRUE(t) << name;
    return MemoryDialogItems(*t);
}

// Selects the entry by its text, as a user would, and then sends the list's notification to the
// procedure.
void Select(MemoryDialogItems& d, telvora::dialogs::DialogProcedure& p, int list,
            const std::string& entry, Notify what) {
    const auto items = d.listItems(list);
    const auto at = std::find(items.begin(), items.end(), entry);
    ASSERT_NE(at, items.end()) << entry;
    d.setSelection(list, static_cast<int>(at - items.begin()));
    p.command(d, list, what);
}

// a.tsf is protected with the password "pw". B.TSF and c.bak are phone sessions. sub/d.tsf is only
// reachable by entering sub.
class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SessionRecord locked;
        SetText(locked.notes, "Locked one");
        locked.passwordProtected = 1;
        SetText(locked.sessionPassword, "pw");
        ASSERT_TRUE(WriteSessionFile(dir.file("a.tsf"), locked, {}, nullptr).ok());
        SessionRecord phone;
        phone.sessionType = kPhoneSession;
        ASSERT_TRUE(WriteSessionFile(dir.file("B.TSF"), phone, {}, nullptr).ok());
        ASSERT_TRUE(WriteSessionFile(dir.file("c.bak"), phone, {}, nullptr).ok());
        std::filesystem::create_directory(dir.file("sub"));
        ASSERT_TRUE(WriteSessionFile(dir.file("sub/d.tsf"), phone, {}, nullptr).ok());
    }
    TempDir dir;
    FakeHost host;
    CurrentSession current;
};

} // namespace

TEST_F(OpenDialogTest, ListsPreviewsAndOpensWithThePassword) {
    auto d = Items("OPENSESSION");
    OpenSessionProcedure p(current, dir.path(), host);
    p.init(d);
    // The pattern *.tsf matches without regard to case, so B.TSF is listed and c.bak is not.
    // "B.TSF" sorts before "a.tsf", and directories are shown in brackets, starting with [..].
    EXPECT_EQ(d.text(open_ids::Name), "*.tsf");
    EXPECT_EQ(d.listItems(open_ids::Files), (std::vector<std::string>{"B.TSF", "a.tsf"}));
    EXPECT_EQ(d.listItems(open_ids::Directories), (std::vector<std::string>{"[..]", "[sub]"}));
    EXPECT_FALSE(d.enabled(open_ids::Password));

    // Selecting a file previews its notes and session type, and it enables the password fields
    // only for a protected file.
    Select(d, p, open_ids::Files, "a.tsf", Notify::SelectionChanged);
    EXPECT_EQ(d.text(open_ids::Name), "a.tsf");
    EXPECT_EQ(d.text(open_ids::Notes), "Locked one");
    EXPECT_EQ(d.text(open_ids::Type), "Terminal");
    EXPECT_TRUE(d.enabled(open_ids::Password));
    EXPECT_TRUE(d.enabled(open_ids::PasswordCaption));
    Select(d, p, open_ids::Files, "B.TSF", Notify::SelectionChanged);
    EXPECT_EQ(d.text(open_ids::Type), "Phone");
    EXPECT_FALSE(d.enabled(open_ids::Password));

    // The name "A" opens a.tsf, so a name without an extension, typed in another case, still finds
    // the file. A wrong password shows BadPassword and keeps the dialog open.
    d.setText(open_ids::Name, "A");
    d.setText(open_ids::Password, "wrong");
    p.command(d, open_ids::Ok, Notify::Clicked);
    EXPECT_FALSE(d.ended());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, telvora::base::msg::BadPassword);
    d.setText(open_ids::Password, "pw");
    p.command(d, open_ids::Ok, Notify::Clicked);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(current.fileName, "a.tsf");
    EXPECT_EQ(TextOf(current.record.notes), "Locked one");
}

TEST_F(OpenDialogTest, PatternsAndDirectoriesOpenNothing) {
    auto d = Items("OPENSESSION");
    OpenSessionProcedure p(current, dir.path(), host);
    p.init(d);
    // A name with a wildcard relists the files instead of opening one, and the pattern stays in
    // the name field.
    d.setText(open_ids::Name, "*.BAK");
    p.command(d, open_ids::Ok, Notify::Clicked);
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(d.listItems(open_ids::Files), (std::vector<std::string>{"c.bak"}));
    EXPECT_EQ(d.text(open_ids::Name), "*.BAK");

    // Double-clicking a directory enters it, and the Directory text shows the new path.
    Select(d, p, open_ids::Directories, "[sub]", Notify::DoubleClicked);
    EXPECT_EQ(p.directory(), dir.file("sub"));
    EXPECT_EQ(d.text(open_ids::Directory), dir.file("sub"));
    d.setText(open_ids::Name, "*.tsf");
    p.command(d, open_ids::Ok, Notify::Clicked);
    EXPECT_EQ(d.listItems(open_ids::Files), (std::vector<std::string>{"d.tsf"}));

    // Typing "..\" goes up one level, and still nothing is opened.
    d.setText(open_ids::Name, "..\\");
    p.command(d, open_ids::Ok, Notify::Clicked);
    EXPECT_EQ(p.directory(), dir.path());
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(current.untitled());

    // Double-clicking an unprotected file opens it right away, with no message box.
    Select(d, p, open_ids::Files, "B.TSF", Notify::DoubleClicked);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(current.fileName, "B.TSF");
    EXPECT_TRUE(host.boxes.empty());
}

// The Protect box and the Password text are filled from the record. OK with no name is refused.
// Unchecking Protect disables the password and clears the record's protection on save. "MySession"
// is saved as lower-case mysession.tsf in the directory.
TEST(SaveDialog, NameAndProtection) {
    TempDir dir;
    FakeHost host;
    SessionRecord copy;
    copy.passwordProtected = 1;
    SetText(copy.sessionPassword, "old");
    auto d = Items("SAVE");
    SaveAsProcedure p(copy, "", dir.path(), host);
    p.init(d);
    EXPECT_TRUE(d.checked(save_ids::Protect));
    EXPECT_EQ(d.text(save_ids::Password), "old");
    p.command(d, save_ids::Ok, Notify::Clicked); // no name yet
    EXPECT_FALSE(d.ended());

    d.setText(save_ids::Name, "MySession");
    d.setChecked(save_ids::Protect, false);
    p.command(d, save_ids::Protect, Notify::Clicked);
    EXPECT_FALSE(d.enabled(save_ids::Password));
    p.command(d, save_ids::Ok, Notify::Clicked);
    ASSERT_TRUE(d.ended());
    EXPECT_EQ(p.target().path(), dir.file("mysession.tsf"));
    EXPECT_EQ(copy.passwordProtected, 0);
}

// The comparison is case-sensitive. A wrong password empties the field and keeps the dialog open.
// The right one ends it and loads the record into p.record.
TEST(PasswordDialog, StaysOpenUntilThePasswordMatches) {
    TempDir dir;
    SessionRecord r;
    r.passwordProtected = 1;
    SetText(r.sessionPassword, "secret");
    SetText(r.notes, "mine");
    ASSERT_TRUE(WriteSessionFile(dir.file("p.tsf"), r, {}, nullptr).ok());
    FakeHost host;
    auto d = Items("PASSWORD");
    PasswordProcedure p(dir.file("p.tsf"), host);
    d.setText(password_ids::Password, "Secret");
    p.command(d, password_ids::Ok, Notify::Clicked);
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(d.text(password_ids::Password), "");
    d.setText(password_ids::Password, "secret");
    p.command(d, password_ids::Ok, Notify::Clicked);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(TextOf(p.record.notes), "mine");
    EXPECT_EQ(p.record.passwordProtected, 1);
}

// The stored password holds é as the single Windows-1252 byte, while the edit holds UTF-8. The
// typed text is converted before the comparison, so the two match.
TEST(PasswordDialog, TypedTextIsTakenAsWindows1252) {
    TempDir dir;
    SessionRecord r;
    r.passwordProtected = 1;
    SetText(r.sessionPassword, "caf\xE9"); // as stored: one byte for the accented letter
    ASSERT_TRUE(WriteSessionFile(dir.file("p.tsf"), r, {}, nullptr).ok());
    FakeHost host;
    auto d = Items("PASSWORD");
    PasswordProcedure p(dir.file("p.tsf"), host);
    d.setText(password_ids::Password, "caf\xC3\xA9"); // what the edit holds: UTF-8
    p.command(d, password_ids::Ok, Notify::Clicked);
    EXPECT_TRUE(d.ended());
}
