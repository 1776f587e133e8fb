// The session editor in the main window as telvora wires it: File > New Session saved
// there opens and runs on an `exec:` line; File > Edit Session asks about a change, keeps
// asking after a failed save, and a save of the current session's file takes effect in
// capture and on the screen of the running session at once.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "modal_script.h"
#include "session/current_session.h"
#include "session/session_codec.h"
#include "session/session_editor.h"
#include "session/session_file.h"
#include "session/ui/filter_control.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::click;
using test::dlg;
namespace ids = session::editor_ids;
using dialogs::BuiltDialog;
using test::ModalScript;

void type(QWidget* dialog, int id, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(dlg(dialog)->widget(id));
    ASSERT_TRUE(e) << "no edit " << id;
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Presses a filter control's cell with the mouse, as the user does.
void clickCell(QWidget* dialog, int id, int cell) {
    auto* f = dynamic_cast<session::ui::FilterControl*>(dlg(dialog)->widget(id));
    ASSERT_TRUE(f && f->isVisible()) << "no filter control " << id;
    QTest::mouseClick(f, Qt::LeftButton, {}, f->boxRect(cell).center());
}

session::SessionRecord readRecord(const fs::path& p) {
    session::RecordBytes image{};
    EXPECT_TRUE(session::ReadSessionImage(p.string(), image, nullptr).ok());
    return session::DecodeSessionRecord(image);
}

struct Rig {
    fs::path dir;
    shell::MainWindow window;
    app::ProgramWiring wiring;

    static shell::ProgramSettings settingsFor(const fs::path& dir, const std::string& peer) {
        fs::remove_all(dir);
        fs::create_directories(dir / "sessions");
        shell::ProgramSettings s;
        s.tfsDir = (dir / "sessions").string();
        s.downloadDir = s.macroDir = dir.string();
        s.captureDir = (dir / "cap").string();
        s.ports[0] = peer;
        return s;
    }
    Rig(const char* name, const std::string& peer)
        : dir(fs::temp_directory_path() / name),
          window(settingsFor(dir, peer), (dir / "telvora.ini").string()), wiring(window) {
        window.show();
    }
    ~Rig() { fs::remove_all(dir); }

    // Makes a session file the current session, as File > Open Session does.
    void openCurrent(const fs::path& file, const session::SessionRecord& r) {
        ASSERT_TRUE(session::WriteSessionFile(file.string(), r, {}, nullptr).ok());
        session::CurrentSession c;
        c.record = r;
        c.directory = file.parent_path().string();
        c.fileName = file.filename().string();
        window.program().applySession(c);
    }
};

// Only a save under the current session's own name changes the current session: a new
// session saved under a name of its own is written (its name lower-cased, as session
// files are) and the window keeps its session and title; opened, it runs on its line.
TEST(SessionEditorWindow, ANewSessionSavedUnderItsOwnNameIsWrittenAndLeavesTheCurrentOne) {
    Rig rig("tv-editor-new", "exec:sh -c \"printf 'editor-session-up\\r\\n'; exec cat\"");
    ASSERT_TRUE(rig.window.program().menus().enabled(shell::cmd::NewSession));
    session::SessionRecord mine;
    session::LoadDefaultSession(mine);
    rig.openCurrent(rig.dir / "sessions" / "mine.tsf", mine);
    const std::string title = rig.window.program().sessionTitle();
    ModalScript script;
    script.dialog("DISPLAY", [](QWidget* d) {
        click(d, ids::Local);
        click(d, ids::ConnectOnOpen);
        type(d, ids::Notes, "made in the editor");
        click(d, ids::Save); // untitled: Save As, which closes the editor once written
    });
    script.dialog("SAVE", [](QWidget* d) {
        type(d, 105, "Fresh");
        click(d, 106);
    });
    script.run([&] { rig.window.command(shell::cmd::NewSession); });

    const fs::path file = rig.dir / "sessions" / "fresh.tsf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(rig.dir / "sessions" / "Fresh.TSF"));
    EXPECT_EQ(session::TextOf(readRecord(file).notes), "made in the editor");
    EXPECT_EQ(rig.window.program().session().path(), (rig.dir / "sessions" / "mine.tsf").string());
    EXPECT_EQ(rig.window.program().sessionTitle(), title);
    EXPECT_FALSE(rig.window.program().port());

    // Opened as File > Open Session opens it, it connects on open.
    session::CurrentSession fresh;
    ASSERT_TRUE(session::OpenSessionAtStartUp(fresh, file.string(), "", nullptr));
    rig.window.program().openSession(fresh, true);
    auto& terminal = rig.wiring.terminal().terminal();
    EXPECT_TRUE(test::runUntil(
        [&] { return test::screenText(terminal).find("editor-session-up") != std::string::npos; },
        20000))
        << test::screenText(terminal);
    EXPECT_TRUE(rig.window.program().port());
}

TEST(SessionEditorWindow, EditSessionAsksAboutAChangeAndKeepsAskingAfterAFailedSave) {
    Rig rig("tv-editor-edit", "exec:cat");
    const fs::path sub = rig.dir / "sessions" / "sub";
    fs::create_directories(sub);
    session::SessionRecord r;
    session::LoadDefaultSession(r);
    rig.openCurrent(sub / "mine.tsf", r);

    ModalScript asks;
    asks.dialog("DISPLAY", [](QWidget* d) {
        type(d, ids::Notes, "first change");
        click(d, ids::Exit);
    });
    asks.box("Save Changes in ", QMessageBox::Yes);
    asks.run([&] { rig.window.command(shell::cmd::EditSession); });
    EXPECT_EQ(session::TextOf(readRecord(sub / "mine.tsf").notes), "first change");
    EXPECT_EQ(session::TextOf(rig.window.program().session().record.notes), "first change");

    // The session's directory is gone (a file in its place): the write fails whoever runs
    // the test, and the editor asks again on the next Exit.
    fs::remove_all(sub);
    { std::ofstream(sub) << "not a directory"; }
    ModalScript keepsAsking;
    keepsAsking.dialog("DISPLAY", [](QWidget* d) {
        type(d, ids::Notes, "second change");
        click(d, ids::Exit);
    });
    keepsAsking.box("Save Changes in ", QMessageBox::Yes);
    keepsAsking.box("Unable to Create File", QMessageBox::Ok);
    // The editor is still open: closing its window asks once more.
    keepsAsking.dialog("DISPLAY", [](QWidget* d) { d->close(); });
    keepsAsking.box("Save Changes in ", QMessageBox::No);
    keepsAsking.run([&] { rig.window.command(shell::cmd::EditSession); });
    EXPECT_EQ(session::TextOf(rig.window.program().session().record.notes), "first change");
}

TEST(SessionEditorWindow, SavedFiltersTakeEffectInCaptureAndDisplayAtOnce) {
    // The peer writes its line once it reads a byte, so it comes after the edit.
    Rig rig("tv-editor-filters",
            "exec:sh -c \"stty raw -echo; head -c 1 >/dev/null; printf 'ab\\010c\\r\\n'; "
            "exec cat\"");
    session::SessionRecord r;
    session::LoadDefaultSession(r);
    r.connectLocal = 1;
    r.captureFilter = {};
    r.displayFilter = {};
    session::SetText(r.captureFile, "CAP.TXT");
    r.captureQuery = 0; // the session names its file: no CAPTURE dialog
    const fs::path file = rig.dir / "sessions" / "filters.tsf";
    rig.openCurrent(file, r);
    rig.window.command(shell::cmd::StartSession);
    auto* port = rig.window.program().port();
    ASSERT_TRUE(port);
    rig.window.program().pressToggle(base::Toggle::Capture);
    ASSERT_TRUE(rig.window.program().toggles().on(base::Toggle::Capture));

    ModalScript script;
    script.dialog("DISPLAY", [](QWidget* d) {
        click(d, ids::CapturePage);
        clickCell(d, ids::CaptureFilter, 8); // ^H
        click(d, ids::TermPage);
        clickCell(d, ids::DisplayFilter, 8);
        click(d, ids::SaveExit);
    });
    script.run([&] { rig.window.command(shell::cmd::EditSession); });
    EXPECT_EQ(readRecord(file).captureFilter[8], 1);
    EXPECT_EQ(rig.window.program().port(), port); // the session ran on, not restarted

    const std::uint8_t go = 'x';
    rig.window.program().send({&go, 1});
    auto& terminal = rig.wiring.terminal().terminal();
    EXPECT_TRUE(test::runUntil(
        [&] { return test::screenText(terminal).find("abc") != std::string::npos; }, 20000))
        << test::screenText(terminal);
    rig.window.program().pressToggle(base::Toggle::Capture); // writes the file out
    EXPECT_EQ(test::readAll(rig.dir / "cap" / "CAP.TXT"), "abc\r\n");
}

// The letter after a single '&' (upper-cased), or 0.
QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toUpper();
        ++i; // "&&" is an ampersand shown
    }
    return {};
}

// Every page of every session type: the Alt+letters shown at once are all different, and
// each one reaches its control (a page button shows its page, a label's letter gives its
// field the focus). Push buttons are only counted: their letter presses them.
TEST(SessionEditorWindow, EveryShownAltLetterIsUniqueAndReachesItsControl) {
    Rig rig("tv-editor-mnemonics", "exec:cat");
    struct TypePages {
        int type;
        std::vector<int> pages;
    } types[] = {
        {ids::Terminal,
         {ids::SessionPage, ids::CommPage, ids::ModemPage, ids::TermPage, ids::CapturePage,
          ids::AsciiPage, ids::FkeyPage, ids::DisplayPage}},
        {ids::Phone, {ids::SessionPage, ids::CommPage, ids::ModemPage}},
        {ids::PcToPc, {ids::SessionPage, ids::CommPage, ids::ModemPage}},
    };
    int walked = 0;
    ModalScript script;
    script.dialog("DISPLAY", [&](QWidget* w) {
        auto* d = dlg(w);
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        const bool local = qobject_cast<QAbstractButton*>(d->widget(ids::Local))->isChecked();
        for (const TypePages& t : types) {
            for (int page : t.pages) {
                auto show = [&] {
                    click(d, t.type);
                    click(d, page);
                };
                show();
                SCOPED_TRACE("type " + std::to_string(t.type) + " page " + std::to_string(page));
                std::map<QChar, QWidget*> shown;
                for (QWidget* c : d->findChildren<QWidget*>()) {
                    if (!c->isVisibleTo(d)) continue;
                    QString text;
                    if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
                    if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
                    const QChar m = mnemonicOf(text);
                    if (m.isNull()) continue;
                    EXPECT_FALSE(shown.count(m))
                        << "Alt+" << QString(m).toStdString() << ": " << text.toStdString()
                        << " and " << shown[m]->property("text").toString().toStdString();
                    shown[m] = c;
                }
                for (const auto& [m, c] : shown) {
                    if (qobject_cast<QPushButton*>(c)) continue;
                    auto* label = qobject_cast<QLabel*>(c);
                    QWidget* target = label ? label->buddy() : c;
                    ASSERT_TRUE(target) << QString(m).toStdString();
                    if (!target->isEnabled()) continue; // "M&odem" while the line is local
                    auto* radio = qobject_cast<QRadioButton*>(target);
                    QTest::keyClick(d, m.toLatin1(), Qt::AltModifier);
                    EXPECT_EQ(QApplication::focusWidget(), target)
                        << "Alt+" << QString(m).toStdString();
                    if (radio) { // chosen once its click has played
                        EXPECT_TRUE(test::runUntil([&] { return radio->isChecked(); }, 5000))
                            << "Alt+" << QString(m).toStdString();
                    }
                    ++walked;
                    show();
                }
            }
        }
        click(d, ids::Terminal);
        click(d, local ? ids::Local : ids::Modem);
        click(d, ids::Exit); // nothing changed: no question
    });
    script.run([&] { rig.window.command(shell::cmd::EditSession); });
    EXPECT_GT(walked, 100);
}

} // namespace
} // namespace telvora
