// Opening and saving through the current session: by name, at start-up, save as, and
// the decisions of the open, save-as and password dialogs.
#include "base/message_ids.h"
#include "fake_host.h"
#include "session/current_session.h"
#include "session/session_dialogs.h"
#include "session/session_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace telvora::session;
using telvora::base::Button;
using telvora::test::FakeHost;
using telvora::test::ReadBytes;
using telvora::test::TempDir;

namespace {

// The password is stored only when one is given, and then the protection flag is set too.
SessionRecord Noted(std::string_view notes, std::string_view password = "") {
    SessionRecord r;
    SetText(r.notes, notes);
    if (!password.empty()) {
        r.passwordProtected = 1;
        SetText(r.sessionPassword, password);
    }
    return r;
}

// Files are written with no host, so a failure here shows no message box.
void Save(const std::string& path, const SessionRecord& r, std::vector<PhoneEntry> entries = {}) {
    ASSERT_TRUE(WriteSessionFile(path, r, entries, nullptr).ok());
}

} // namespace

// Names are matched without regard to case, and any "../" name is reported as unreadable. A
// session that is already started refuses to open, and a wrong password is refused. With a null
// host, none of these show a box. After any failure, current stays untitled with a default record.
TEST(OpenSessionByName, ResultCodes) {
    TempDir dir;
    Save(dir.file("plain.tsf"), Noted("plain"));
    Save(dir.file("secret.tsf"), Noted("secret", "abc"));
    struct Case {
        std::string name, password;
        bool started;
        int result;
    } cases[] = {
        {"plain.tsf", "", false, kOpened},
        {"PLAIN.TSF", "", false, kOpened}, // found whatever the case
        {"plain.tsf", "", true, kRefusedSessionStarted},
        {"missing.tsf", "", false, kFileNotRead},
        {"../plain.tsf", "", false, kFileNotRead},
        {"secret.tsf", "cab", false, kWrongPassword},
        {"secret.tsf", "abc", false, kOpened},
    };
    for (const Case& c : cases) {
        CurrentSession current;
        FakeHost host;
        const int result =
            OpenSessionByName(current, c.name, c.password, {dir.path(), c.started, nullptr});
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_TRUE(host.boxes.empty());
        if (result == kOpened) {
            EXPECT_EQ(current.directory, dir.path());
            // The display name is the stored file name in upper case.
            EXPECT_EQ(current.displayName(), c.name == "secret.tsf" ? "SECRET.TSF" : "PLAIN.TSF");
            EXPECT_EQ(current.record.passwordProtected, c.password.empty() ? 0 : 1);
            EXPECT_EQ(TextOf(current.record.sessionPassword), c.password);
        } else {
            EXPECT_TRUE(current.untitled()) << c.name;
            EXPECT_EQ(current.record, SessionRecord{});
        }
    }
}

// When a host is given, a read failure also shows CannotOpenFile besides returning kFileNotRead.
TEST(OpenSessionByName, MacrosSeeTheReadFailure) {
    TempDir dir;
    CurrentSession current;
    FakeHost host;
    EXPECT_EQ(OpenSessionByName(current, "gone.tsf", "", {dir.path(), false, &host}), kFileNotRead);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, telvora::base::msg::CannotOpenFile);
}

// At start-up no password can be given, so a protected file is refused with a message naming it.
// An absolute path ignores the directory argument, here "/nowhere".
TEST(OpenSessionAtStartUp, ProtectedFileIsRefused) {
    TempDir dir;
    Save(dir.file("locked.tsf"), Noted("x", "pw"));
    Save(dir.file("open.tsf"), Noted("y"));
    CurrentSession current;
    FakeHost host;
    EXPECT_FALSE(OpenSessionAtStartUp(current, "locked.tsf", dir.path(), &host));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Incorrect Password - locked.tsf");
    EXPECT_TRUE(OpenSessionAtStartUp(current, dir.file("open.tsf"), "/nowhere", &host));
    EXPECT_EQ(TextOf(current.record.notes), "y");
}

TEST(SaveCurrentSessionAs, WritesThePhoneEntriesWithTheirCount) {
    TempDir dir;
    CurrentSession current;
    current.record.sessionType = kPhoneSession;
    current.phoneEntries = {PhoneEntry::Make("A", "B", "1"), PhoneEntry::Make("C", "D", "2")};
    // The file is the record followed by both entries, and reopening it gives the same entries
    // back. A "../" name is refused.
    ASSERT_TRUE(SaveCurrentSessionAs(current, "copy.tsf", dir.path(), nullptr));
    EXPECT_EQ(ReadBytes(dir.file("copy.tsf")).size(), kSessionRecordSize + 2 * kPhoneEntrySize);
    CurrentSession back;
    ASSERT_EQ(OpenSessionByName(back, "copy.tsf", "", {dir.path(), false, nullptr}), kOpened);
    EXPECT_EQ(back.phoneEntries, current.phoneEntries);
    EXPECT_FALSE(SaveCurrentSessionAs(current, "../up.tsf", dir.path(), nullptr));
}

// The macro name is remembered in every case checked here. It runs only when macroAutorun is set
// and the second argument is true. The session starts only with connectOnOpen, and not for
// PC-to-PC sessions; phone sessions do start.
TEST(ActionsAfterOpen, StartAsConfiguredByType) {
    SessionRecord r;
    SetText(r.macroFile, "logon.tmc");
    EXPECT_FALSE(ActionsAfterOpen(r, true).startSession);
    EXPECT_EQ(ActionsAfterOpen(r, true).rememberMacro, "logon.tmc");
    r.macroAutorun = 1;
    EXPECT_EQ(ActionsAfterOpen(r, true).runMacro, "logon.tmc");
    EXPECT_EQ(ActionsAfterOpen(r, false).runMacro, "");
    r.connectOnOpen = 1;
    EXPECT_TRUE(ActionsAfterOpen(r, true).startSession);
    r.sessionType = kPcToPcSession;
    EXPECT_FALSE(ActionsAfterOpen(r, true).startSession);
    r.sessionType = kPhoneSession;
    EXPECT_TRUE(ActionsAfterOpen(r, true).startSession);
}

// Resolution rules traced from the cases: a bare name gets ".tsf"; an existing extension is kept
// in its case; wildcards make a pattern; backslashes separate directories; ".." is resolved; a
// trailing slash or an empty name only changes the directory; an absolute path splits into
// directory and file.
TEST(OpenDialog, TypedNames) {
    using A = OpenNameRequest::Action;
    struct Case {
        std::string typed;
        A action;
        std::string directory, pattern, file;
    } cases[] = {
        {"MYSESS", A::OpenFile, "/home/u", "", "MYSESS.tsf"},
        {"mysess.TSF", A::OpenFile, "/home/u", "", "mysess.TSF"},
        {"*.BAK", A::NewPattern, "/home/u", "*.BAK", ""},
        {"sub\\a?c.tsf", A::NewPattern, "/home/u/sub", "a?c.tsf", ""},
        {"../other/", A::ChangeDirectory, "/home/other", "", ""},
        {"/srv/tsf/Work", A::OpenFile, "/srv/tsf", "", "Work.tsf"},
        {"", A::ChangeDirectory, "/home/u", "", ""},
    };
    for (const Case& c : cases) {
        const OpenNameRequest r = ResolveOpenName(c.typed, "/home/u");
        EXPECT_EQ(r.action, c.action) << c.typed;
        EXPECT_EQ(r.directory, c.directory) << c.typed;
        EXPECT_EQ(r.pattern, c.pattern) << c.typed;
        EXPECT_EQ(r.fileName, c.file) << c.typed;
    }
    // The preview choice depends on the extension, compared without regard to case.
    EXPECT_TRUE(WantsPreview("A.TsF"));
    EXPECT_FALSE(WantsPreview("a.bak"));
}

// The wrong-password box never contains the typed password. The typed "locked.TSF" opens the file
// stored as "Locked.tsf", and that stored name is what current keeps.
TEST(OpenDialog, WrongPasswordNeverShowsTheTypedText) {
    TempDir dir;
    Save(dir.file("Locked.tsf"), Noted("x", "right"));
    CurrentSession current;
    FakeHost host;
    EXPECT_FALSE(OpenFromDialog(current, dir.path(), "locked.TSF", "wrongpw", host));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, telvora::base::msg::BadPassword);
    EXPECT_EQ(host.boxes[0].text.find("wrongpw"), std::string::npos);
    EXPECT_TRUE(current.untitled());
    EXPECT_TRUE(OpenFromDialog(current, dir.path(), "locked.TSF", "right", host));
    EXPECT_EQ(current.fileName, "Locked.tsf");
    EXPECT_EQ(current.path(), dir.file("Locked.tsf"));
}

// The file is read again on each call. The comparison is case-sensitive, so "PW" is refused, and a
// missing file gives CannotOpenFile. Only a successful check fills r.
TEST(PasswordDialog, RereadsAndChecks) {
    TempDir dir;
    Save(dir.file("p.tsf"), Noted("x", "pw"));
    SessionRecord r;
    std::vector<PhoneEntry> entries;
    FakeHost host;
    EXPECT_FALSE(CheckPasswordDialog(dir.file("p.tsf"), "PW", r, entries, host));
    EXPECT_FALSE(CheckPasswordDialog(dir.file("gone.tsf"), "pw", r, entries, host));
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].textId, telvora::base::msg::BadPassword);
    EXPECT_EQ(host.boxes[1].textId, telvora::base::msg::CannotOpenFile);
    EXPECT_TRUE(CheckPasswordDialog(dir.file("p.tsf"), "pw", r, entries, host));
    EXPECT_EQ(TextOf(r.notes), "x");
}

// The file name is lower-cased and gets ".tsf" when it has no extension. Backslashes become '/',
// and the directory keeps its case.
TEST(SaveAsDialog, TypedNames) {
    struct Case {
        std::string typed, directory, file;
    } cases[] = {
        {"MySess", "/tsf", "mysess.tsf"}, // the name lower-cased, as files are stored
        {"my.ses", "/tsf", "my.ses"},
        {"MY.SES", "/tsf", "my.ses"},
        {"C:\\Dir\\Name", "C:/Dir", "name.tsf"}, // the directory keeps its case
        {"/abs/long directory name/X.TSF", "/abs/long directory name", "x.tsf"},
    };
    for (const Case& c : cases) {
        const SaveAsTarget t = ResolveSaveAsName(c.typed, "/tsf");
        EXPECT_EQ(t.directory, c.directory) << c.typed;
        EXPECT_EQ(t.fileName, c.file) << c.typed;
    }
}

// "OLD.TSF" finds the existing old.tsf and asks before replacing it. No leaves copy untouched. Yes
// sets the file name to "old.tsf", stores the password cut to 10 characters ("password1234"
// becomes "password12") and sets the protection flag. A missing directory gives CannotCreateFile.
TEST(SaveAsDialog, AsksBeforeReplacingAndSetsThePassword) {
    TempDir dir;
    Save(dir.file("old.tsf"), SessionRecord{});
    SaveAsTarget target{dir.path(), "OLD.TSF"};
    SessionRecord copy;
    FakeHost host;
    host.answers.push_back(Button::No);
    EXPECT_FALSE(ConfirmSaveAs(target, true, "password1234", copy, host));
    EXPECT_EQ(copy, SessionRecord{});
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, telvora::base::msg::ReplaceFile);
    EXPECT_NE(host.boxes[0].text.find(dir.file("old.tsf")), std::string::npos);

    host.answers.push_back(Button::Yes);
    EXPECT_TRUE(ConfirmSaveAs(target, true, "password1234", copy, host));
    EXPECT_EQ(target.fileName, "old.tsf");
    EXPECT_EQ(copy.passwordProtected, 1);
    EXPECT_EQ(TextOf(copy.sessionPassword), "password12");

    SaveAsTarget nowhere{dir.file("missing"), "x.tsf"};
    EXPECT_FALSE(ConfirmSaveAs(nowhere, false, "", copy, host));
    EXPECT_EQ(host.boxes.back().textId, telvora::base::msg::CannotCreateFile);
}
