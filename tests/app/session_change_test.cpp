// Every way the current session changes, in the main window as telvora wires it on a memory
// line: afterwards the terminal has the record's settings, the auto-start detector of the
// record's protocol is armed and the other one is not (an ENQ is answered only under B+, a
// ZModem request starts a download only under ZModem), capture is on or off as the change
// leaves it and filters as the record says, and the File menu names the record's protocol.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "automation/engine.h"
#include "base/string_table.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "modal_script.h"
#include "platform/memory_line.h"
#include "session/current_session.h"
#include "session/session_editor.h"
#include "session/ui/filter_control.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "transfer/bplus/enq_autostart.h"
#include "transfer/transfer_dialogs.h"

#include <QAbstractButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::click;
using test::dlg;
namespace ids = session::editor_ids;
using test::readAll;
using test::runUntil;
using test::screenText;

// The protocol enum as plain ints, so they can be compared with the record's byte-wide protocol
// field and passed to dialog selections and macro arguments alike.
constexpr int kBplus = int(session::TransferProtocol::CisBPlus);
constexpr int kZmodem = int(session::TransferProtocol::ZModem);

// A terminal session that connects on open and captures into CAP.TXT from its start.
session::CurrentSession sessionNamed(const fs::path& dir, const char* file, int protocol,
                                     int emulation, bool filterBackspace) {
    // Builds the record, writes it under dir and also returns it; the returned copy is what a
    // caller can open directly, while the file on disk is what the dialogs, automation and macro
    // rows load by name.
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.connectOnOpen = 1;
    c.record.protocol = static_cast<std::uint8_t>(protocol);
    c.record.emulation = static_cast<std::uint8_t>(emulation);
    c.record.captureOn = 1;
    c.record.captureQuery = 0;
    // Every filter slot is cleared first, so slot 8 (backspace, ^H) is the only one that can
    // differ between the two sessions.
    c.record.captureFilter = {};
    c.record.captureFilter[8] = filterBackspace ? 1 : 0;
    session::SetText(c.record.captureFile, "CAP.TXT");
    c.fileName = file;
    c.directory = dir.string();
    // A non-fatal check: a failed save is reported but the rig carries on, and the later checks
    // then fail on the wrong record.
    EXPECT_TRUE(session::SaveCurrentSessionAs(c, file, dir.string(), nullptr));
    return c;
}

// Session "a.tsf" (ZModem, VT-52, capture keeps backspaces) started on a memory line;
// "b.tsf" (B+, VT-102, capture drops backspaces) waits on disk.
struct ChangeRig {
    // Member order matters: line must exist before peer takes end B from it, and window before
    // wiring, which wraps it.
    fs::path dir;
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create();
    std::unique_ptr<platform::SerialPort> peer = line->end(platform::MemoryLine::B);
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;

    // Each rig starts from an empty directory, so neither CAP.TXT nor a recorded file from an
    // earlier row can satisfy a later check.
    ChangeRig() : dir(fs::temp_directory_path() / "tv-session-change") {
        fs::remove_all(dir);
        fs::create_directories(dir / "cap");
        shell::ProgramSettings settings;
        settings.tfsDir = dir.string();
        settings.macroDir = dir.string();
        settings.downloadDir = dir.string();
        settings.captureDir = (dir / "cap").string();
        settings.ports[0] = "mem:change";
        window = std::make_unique<shell::MainWindow>(
            settings, (dir / "telvora.ini").string(),
            [this](const std::string&, const platform::LineSettings&) {
                platform::OpenResult r;
                r.port = line->end(platform::MemoryLine::A, "mem:change");
                return r;
            });
        wiring = std::make_unique<app::ProgramWiring>(*window);
        window->show();
        // b.tsf is only saved here; it becomes current only when a row opens it or edits a into
        // it.
        sessionNamed(dir, "b.tsf", kBplus, 4, true);
        // a.tsf is opened and started, so every row begins on ZModem with capture on and filters
        // that keep backspaces.
        program().openSession(sessionNamed(dir, "a.tsf", kZmodem, 5, false), true);
        EXPECT_TRUE(started());
    }
    // wiring goes before window because it was built on top of it.
    ~ChangeRig() {
        wiring.reset();
        window.reset();
        fs::remove_all(dir);
    }
    shell::Program& program() { return window->program(); }
    const session::SessionRecord& record() { return program().session().record; }
    terminal::Terminal& terminal() { return wiring->terminal().terminal(); }
    // Ready means started, in terminal state, and with the Capture toggle matching the record, so
    // a capture that lags behind the session change keeps the wait going.
    bool started() {
        return runUntil(
            [&] {
                return program().toggles().on(base::Toggle::Start) &&
                       program().activity().state == shell::state::Terminal &&
                       program().toggles().on(base::Toggle::Capture) == (record().captureOn != 0);
            },
            20000);
    }
    // Waiting until the program holds no port ensures the next row's open acquires a fresh end A
    // of the memory line.
    void stop() {
        program().pressToggle(base::Toggle::Start);
        ASSERT_TRUE(runUntil([&] { return !program().port(); }, 20000));
    }
    void peerWrite(std::string_view s) {
        peer->write({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    }
    // Drains the peer end until a read returns nothing, so the result holds everything sent so
    // far.
    std::string peerRead() {
        std::string got;
        std::uint8_t buf[256];
        for (std::size_t n; (n = peer->read(buf)) > 0;)
            got.append(reinterpret_cast<const char*>(buf), n);
        return got;
    }
    // Polls the screen for up to 20 s, because the peer's bytes reach the terminal through the
    // event loop.
    bool onScreen(const char* text) {
        return runUntil([&] { return screenText(terminal()).find(text) != std::string::npos; },
                        20000);
    }
    automation::Engine& engine() { return wiring->automation().engine(); }
    std::uint32_t system() { return engine().initiate("peer", "Telvora", "System"); }
};

// The part of the program each column looks at follows the current record.
void expectProgramFollowsTheRecord(ChangeRig& r, bool captureOn) {
    // Checks four things in turn: emulation and menu text, the ENQ answer, capture and its filter,
    // then ZModem auto-start.
    const session::SessionRecord& rec = r.record();
    EXPECT_EQ(int(r.terminal().settings().emulation), rec.emulation);
    // The menu strings are looked up at fixed bases offset by the protocol number, so they track
    // whichever protocol the record now holds.
    EXPECT_EQ(r.program().menus().text(shell::cmd::SendFile), base::str(4100 + rec.protocol));
    EXPECT_EQ(r.program().menus().text(shell::cmd::ReceiveFile), base::str(4200 + rec.protocol));

    // Output from before is discarded, so answer holds only what the program sends back after this
    // ENQ.
    r.peerRead();
    r.peerWrite("\x05m1\r\n");
    ASSERT_TRUE(r.onScreen("m1")) << screenText(r.terminal());
    // Read once m1 is on screen: because m1 follows the ENQ, any reply to the ENQ is expected to
    // have been written already.
    const std::string answer = r.peerRead();
    const std::string enqReply(transfer::bplus::kEnqReply.begin(),
                               transfer::bplus::kEnqReply.end());
    EXPECT_EQ(answer == enqReply, rec.protocol == kBplus) << "answered: " << answer;

    EXPECT_EQ(r.program().toggles().on(base::Toggle::Capture), captureOn);
    if (captureOn) {
        // A backspace between k and c1: raw capture keeps "k\bc1", while a filtered slot 8 leaves
        // "kc1".
        r.peerWrite("k\bc1\r\n");
        ASSERT_TRUE(r.onScreen("c1"));
        const fs::path file = r.dir / "cap" / "CAP.TXT";
        ASSERT_TRUE(runUntil([&] { return readAll(file).find("c1") != std::string::npos; }, 20000));
        const std::string captured = readAll(file);
        EXPECT_EQ(captured.find("k\bc1") != std::string::npos, rec.captureFilter[8] == 0)
            << captured;
        EXPECT_EQ(captured.find("kc1") != std::string::npos, rec.captureFilter[8] != 0) << captured;
    }

    auto& transfers = r.wiring->transfers();
    // The start of a ZModem hex request header; the trailing z1 line is what shows up on screen
    // when no download is started.
    r.peerWrite("**\x18"
                "B00000000000000\r\nz1\r\n");
    // Either outcome ends the wait, so a protocol that ignores the request does not stall the row
    // for the full time.
    ASSERT_TRUE(runUntil(
        [&] {
            return transfers.running() || screenText(r.terminal()).find("z1") != std::string::npos;
        },
        20000));
    EXPECT_EQ(transfers.running(), rec.protocol == kZmodem);
}

TEST(SessionChange, EveryWayOfChangingTheSessionReappliesItEverywhere) {
    struct Row {
        const char* change;
        std::function<void(ChangeRig&)> act;
        int protocol;   // the record's protocol afterwards
        bool captureOn; // capture afterwards
    } rows[] = {
        {"File > Open Session",
         [](ChangeRig& r) {
             // This row, like the automation rows, stops the running session first; started()
             // later requires the newly opened session to be running again.
             r.stop();
             test::ModalScript open;
             open.dialog("OPENSESSION", [](QWidget* d) {
                 dlg(d)->setText(111, "b.tsf");
                 click(d, 107);
             });
             open.run([&] { r.window->command(shell::cmd::OpenSession); });
         },
         kBplus, true},
        {"File > Edit Session, Save",
         [](ChangeRig& r) {
             test::ModalScript edit;
             edit.dialog("DISPLAY", [](QWidget* d) {
                 // Edits the running a.tsf toward b's settings: VT-102, B+, and the ^H filter box
                 // toggled on.
                 dlg(d)->setSelection(ids::Emulation, 4);
                 dlg(d)->setSelection(ids::Protocol, kBplus);
                 click(d, ids::CapturePage);
                 auto* f =
                     dynamic_cast<session::ui::FilterControl*>(dlg(d)->widget(ids::CaptureFilter));
                 ASSERT_TRUE(f && f->isVisible());
                 QTest::mouseClick(f, Qt::LeftButton, {}, f->boxRect(8).center()); // ^H
                 click(d, ids::SaveExit);
             });
             edit.run([&] { r.window->command(shell::cmd::EditSession); });
         },
         kBplus, true},
        {"File > Change Protocol",
         [](ChangeRig& r) {
             test::ModalScript change;
             change.dialog("CHGPROTO", [](QWidget* d) {
                 dlg(d)->setSelection(transfer::kProtocolList, kBplus);
                 click(d, dialogs::IdOk);
             });
             change.run([&] { r.window->command(shell::cmd::ChangeProtocol); });
         },
         kBplus, true},
        {"automation NEW, then START",
         [](ChangeRig& r) {
             r.stop();
             const std::uint32_t sys = r.system();
             ASSERT_TRUE(r.engine().execute("peer", sys, "[NEW]").ok);
             // Without a local connection the new default record would not start on the memory
             // line.
             ASSERT_TRUE(r.engine().poke("peer", sys, "3", "1").ok); // connect locally
             ASSERT_TRUE(r.engine().execute("peer", sys, "[START]").ok);
         },
         kZmodem, false},
        {"automation OPEN",
         [](ChangeRig& r) {
             r.stop();
             ASSERT_TRUE(r.engine().execute("peer", r.system(), "[OPEN(b.tsf,,1)]").ok);
         },
         kBplus, true},
        {"macro PUTSESSINT and ACTIVATESESS",
         [](ChangeRig& r) {
             macro::CompileResult m =
                 macro::compileMacro("PUTSESSINT(5, 4) PUTSESSINT(6, 0) ACTIVATESESS END");
             ASSERT_TRUE(m.ok());
             auto& in = r.wiring->macros().interpreter();
             ASSERT_TRUE(in.startCompiled(m.macro, "change.tmc"));
             ASSERT_TRUE(runUntil([&] { return !in.running(); }, 20000));
         },
         kBplus, true},
    };
    // A fresh rig per row, so each change begins from the same ZModem state and leaves nothing
    // behind for the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        ChangeRig r;
        // Confirms each row starts from ZModem, so any B+ seen afterwards comes from that row's
        // change.
        ASSERT_EQ(r.record().protocol, kZmodem);
        row.act(r);
        // Must hold before the checks: they send bytes and expect the session to be live in
        // terminal state.
        ASSERT_TRUE(r.started());
        EXPECT_EQ(r.record().protocol, row.protocol);
        expectProgramFollowsTheRecord(r, row.captureOn);
    }
}

} // namespace
} // namespace telvora
