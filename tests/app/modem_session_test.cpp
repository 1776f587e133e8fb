// End to end in the main program with the built-in modem on COM1 ("modem:"): sessions
// with a number dial through it, and the phone book of the settings file decides what
// answers. A download from an `exec:` number running sz arrives through ZModem
// auto-start; Stop hangs up with the escape and the hang-up command; a busy number is
// redialled after its countdown; a session a macro opens unattended answers a ringing call.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "comm/modem_sim/modem_port.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "macro/interpreter.h"
#include "session/session_file.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"
#include "terminal/playback_dump.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::runUntil;

constexpr int kBound = 30000; // ms: a generous limit, never a pace

std::string screenText(terminal::Terminal& t) {
    std::string all;
    for (int r = 0; r < 25; ++r)
        all += terminal::screenRowText(t.screen(), r, false) + "\n";
    return all;
}

// Clicks `button` on every message box that comes up and keeps their texts.
struct BoxAnswerer {
    QTimer timer;
    std::vector<std::string> texts;
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                texts.push_back(box->text().toStdString());
                box->button(button)->click();
            }
        });
        timer.start(50);
    }
    bool saw(const std::string& text) const {
        for (const auto& t : texts)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
};

// A main window as telvora makes it, with COM1 on the built-in modem and a settings file
// holding the phone book.
struct ModemRig {
    fs::path dir;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;
    std::set<std::string> statuses; // every status text shown
    std::string received;           // every byte from the line

    ModemRig(const std::string& name, const std::string& phoneBook,
             const std::string& device = "modem:") {
        dir = fs::temp_directory_path() / ("tv-modem-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "down");
        const fs::path ini = dir / "telvora.ini";
        std::ofstream(ini) << "[Phone Book]\n" << phoneBook;
        shell::ProgramSettings settings;
        settings.tfsDir = dir.string();
        settings.downloadDir = (dir / "down").string();
        settings.ports[0] = device;
        window = std::make_unique<shell::MainWindow>(settings, ini.string());
        wiring = std::make_unique<app::ProgramWiring>(*window);
        auto& program = window->program();
        auto monitor = program.onLineEvent;
        program.onLineEvent = [this, monitor](shell::Program::LineEvent e,
                                              std::span<const std::uint8_t> bytes) {
            if (e == shell::Program::LineEvent::Received)
                received.append(bytes.begin(), bytes.end());
            if (monitor) monitor(e, bytes);
        };
        window->addTickListener(
            [this] { statuses.insert(window->statusBarWidget()->message().toStdString()); });
    }

    shell::Program& program() { return window->program(); }
    comm::modem::ModemPort* modem() {
        auto* line = program().line();
        return line ? dynamic_cast<comm::modem::ModemPort*>(&line->device()) : nullptr;
    }
    bool online() {
        return program().activity().connection == shell::ConnectionKind::Modem &&
               program().activity().state == shell::state::Terminal;
    }
    bool shown(const std::string& text) {
        for (const auto& s : statuses)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    void start(const std::string& number, auto&& adjust) {
        session::CurrentSession c;
        c.record.connectLocal = 0;
        session::SetText(c.record.dialNumber, number);
        adjust(c);
        c.fileName = "modem.tsf";
        program().applySession(c);
        window->command(shell::cmd::StartSession);
    }
};

TEST(ModemSession, DialsDownloadsThroughZmodemAutoStartAndStopHangsUp) {
    const fs::path src = fs::temp_directory_path() / "tv-modem-payload.bin";
    std::string data(200000, '\0');
    std::mt19937 rng(12);
    for (char& c : data)
        c = static_cast<char>(rng());
    std::ofstream(src, std::ios::binary) << data;

    ModemRig rig("download", "555-1234=exec:sh -c \"echo hello-from-host; sz " + src.string() +
                                 "; echo after-transfer; exec cat\"\n");
    rig.start("555-1234", [](session::CurrentSession& c) { c.record.protocol = 7; }); // ZModem
    auto& transfers = rig.wiring->transfers();

    bool started = false;
    ASSERT_TRUE(runUntil(
        [&] {
            started = started || transfers.running();
            return started && !transfers.running() && fs::exists(rig.dir / "down" / src.filename());
        },
        kBound))
        << "state " << rig.program().activity().state;
    EXPECT_EQ(readAll(rig.dir / "down" / src.filename()), data);
    EXPECT_TRUE(rig.shown("Initalizing Modem"));
    EXPECT_TRUE(rig.shown("Dialing Number - 555-1234"));
    EXPECT_EQ(rig.modem()->modem().dialCount("5551234"), 1);
    // What the host said before the transfer was not flushed away at CONNECT.
    auto& terminal = rig.wiring->terminal().terminal();
    ASSERT_TRUE(runUntil(
        [&] { return screenText(terminal).find("after-transfer") != std::string::npos; }, kBound));
    EXPECT_NE(screenText(terminal).find("hello-from-host"), std::string::npos);
    EXPECT_TRUE(rig.online());

    // Stop: "+++" after a quiet line, then ATH0; the modem answers OK and drops DCD.
    rig.received.clear();
    rig.window->command(shell::cmd::StartSession);
    bool dcdDropped = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (auto* m = rig.modem(); m && !m->modem().dcd() && !m->modem().callUp())
                dcdDropped = true;
            return !rig.program().port();
        },
        kBound));
    EXPECT_TRUE(dcdDropped);
    EXPECT_NE(rig.received.find("0\r"), std::string::npos) << rig.received;
    EXPECT_EQ(rig.program().activity().state, shell::state::Idle);
    EXPECT_FALSE(rig.program().toggles().on(base::Toggle::Start));
}

TEST(ModemSession, BusyTwiceThenConnectsAfterTheRedialCountdown) {
    ModemRig rig("busy", "5550000=busy 2; exec:sh -c \"echo WELCOME-BACK; exec cat\"\n");
    rig.start("5550000", [](session::CurrentSession& c) {
        c.record.redialEnabled = 1;
        c.record.redialWaitSeconds = 2;
        c.record.redialAttempts = 3;
    });
    ASSERT_TRUE(runUntil([&] { return rig.online(); }, kBound));
    EXPECT_EQ(rig.modem()->modem().dialCount("5550000"), 3);
    EXPECT_TRUE(rig.shown("Line is busy"));
    EXPECT_TRUE(rig.shown("Waiting to redial :1"));
    EXPECT_TRUE(runUntil([&] { return rig.shown("Modem On-line @ 2400"); }, kBound));
    auto& terminal = rig.wiring->terminal().terminal();
    EXPECT_TRUE(runUntil(
        [&] { return screenText(terminal).find("WELCOME-BACK") != std::string::npos; }, kBound));
}

// A macro that opens a session unattended (mode 2) makes it wait for calls: no number, no
// question, the modem answers on RING.
TEST(ModemSession, AMacroOpeningUnattendedAnswersOnRing) {
    ModemRig rig("answer", "5557777=exec:sh -c \"echo CALLER-HERE; exec cat\"\n",
                 "modem:ring=5557777");
    session::SessionRecord r;
    r.connectLocal = 0;
    ASSERT_TRUE(session::WriteSessionFile((rig.dir / "answer.tsf").string(), r, {}, nullptr).ok());
    macro::CompileResult m = macro::compileMacro("r = OPEN(\"answer.tsf\", \"\", 2) START END");
    ASSERT_TRUE(m.ok());
    ASSERT_TRUE(rig.wiring->macros().interpreter().startCompiled(m.macro, "answer.tmc"));
    ASSERT_TRUE(runUntil([&] { return rig.shown("Awaiting Call!"); }, kBound));
    ASSERT_TRUE(runUntil([&] { return rig.online(); }, kBound));
    auto& terminal = rig.wiring->terminal().terminal();
    EXPECT_TRUE(runUntil(
        [&] { return screenText(terminal).find("CALLER-HERE") != std::string::npos; }, kBound));
    EXPECT_NE(rig.received.find("2\r"), std::string::npos); // RING, numeric
}

TEST(ModemSession, ALostCarrierIsReportedAndHungUp) {
    // The far end leaves when it gets a line.
    ModemRig rig("carrier", "5553333=exec:sh -c \"echo short-call; read x\"\n");
    BoxAnswerer boxes(QMessageBox::Ok);
    rig.start("5553333", [](session::CurrentSession&) {});
    ASSERT_TRUE(runUntil([&] { return rig.online(); }, kBound));
    const std::string bye = "bye\r";
    rig.program().send({reinterpret_cast<const std::uint8_t*>(bye.data()), bye.size()});
    // After the grace time the carrier watch reports the loss and the modem is hung up.
    ASSERT_TRUE(runUntil([&] { return !rig.program().port(); }, kBound));
    EXPECT_TRUE(boxes.saw("No Carrier Detected"));
    EXPECT_EQ(rig.program().activity().state, shell::state::Idle);
}

TEST(ModemSession, ClosingTheWindowOnLineHangsUpFirst) {
    ModemRig rig("close", "5554444=exec:cat\n");
    rig.start("5554444", [](session::CurrentSession&) {});
    ASSERT_TRUE(runUntil([&] { return rig.online(); }, kBound));
    rig.received.clear();
    BoxAnswerer boxes(QMessageBox::Yes);
    rig.window->close();
    EXPECT_TRUE(boxes.saw("still Connected"));
    EXPECT_FALSE(rig.program().port());
    EXPECT_NE(rig.received.find("0\r"), std::string::npos) << rig.received; // ATH0's OK
}

TEST(ModemSession, APhoneSessionDialsFromItsDirectoryAndLeavesTheCallToTheHandset) {
    ModemRig rig("phone", "5550142=exec:cat\n");
    rig.start("", [](session::CurrentSession& c) {
        c.record.sessionType = session::kPhoneSession;
        c.phoneEntries = {session::PhoneEntry::Make("Harbour BBS", "Sysop", "555-0142")};
    });
    auto button = [&](int id) {
        auto* d = rig.wiring->modem().phoneDialog();
        return d ? qobject_cast<QPushButton*>(d->widget(id)) : nullptr;
    };
    // Dial comes on once the modem's start-up is through.
    ASSERT_TRUE(runUntil([&] { return button(386) && button(386)->isEnabled(); }, kBound));
    button(386)->click();
    EXPECT_TRUE(button(406)->isEnabled()); // Release Line
    // The connect code of a voice call returns the directory to idle: Dial again.
    ASSERT_TRUE(runUntil([&] { return button(386)->isEnabled(); }, kBound));
    EXPECT_EQ(rig.modem()->modem().dialCount("5550142"), 1);
    EXPECT_TRUE(rig.shown("Dialing Number - 555-0142"));
    EXPECT_TRUE(rig.program().port());
    // The rig goes with the directory still up: nothing may be left holding the dialer.
}

} // namespace
} // namespace telvora
