// The one road from the line, end to end in the main window as telvora builds it: a host
// prints text, then a ZModem request that reaches us one byte per read, then the file,
// then more text. The file arrives, nothing of the request is shown, and the text after
// the transfer is on the screen. And with the display paused, a host that never stops
// sending costs the program next to nothing. Text the receive service did not read (an
// ASCII send's echo, a macro's PRINT(, local echo) takes the rest of the same road.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "macro/compiler.h"
#include "macro/program_builtins.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "terminal/playback_dump.h"
#include "terminal/ui/terminal_widget.h"
#include "window_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::readAll;
using test::runUntil;
using test::screenText;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Session {
    fs::path dir;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;

    Session(const std::string& name, const std::string& device) {
        dir = fs::temp_directory_path() / name;
        fs::remove_all(dir);
        fs::create_directories(dir / "down");
        shell::ProgramSettings settings;
        settings.tfsDir = dir.string();
        settings.downloadDir = (dir / "down").string();
        settings.ports[0] = device;
        window = std::make_unique<shell::MainWindow>(settings, (dir / "telvora.ini").string());
        wiring = std::make_unique<app::ProgramWiring>(*window);
    }
    void start() {
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.record.protocol = 7; // ZModem
        c.fileName = "road.tsf";
        window->program().applySession(c);
        window->command(shell::cmd::StartSession);
    }
};

TEST(ReceiveRoad, SplitZmodemRequestThenTextAfterTheTransfer) {
    const fs::path data = fs::temp_directory_path() / "tv-road-data.bin";
    std::string bytes(200000, '\0');
    std::mt19937 rng(3);
    for (char& c : bytes)
        c = static_cast<char>(rng());
    std::ofstream(data, std::ios::binary) << bytes;
    // The first 48 bytes of output (the greeting and sz's request) come one per write.
    Session s("tv-receive-road", std::string("exec:") + TELVORA_BINARY_DIR +
                                     "/tests/peers/tv_trickle_peer 48 sh -c " +
                                     "\"printf 'before-marker\\r\\n'; sz -q " + data.string() +
                                     "; printf 'after-marker\\r\\n'; exec cat\"");
    s.start();
    ASSERT_TRUE(s.window->program().port());
    auto& transfers = s.wiring->transfers();
    auto& terminal = s.wiring->terminal().terminal();
    bool started = false;
    const fs::path got = s.dir / "down" / data.filename();
    EXPECT_TRUE(runUntil(
        [&] {
            started = started || transfers.running();
            return started && !transfers.running() &&
                   screenText(terminal).find("after-marker") != std::string::npos;
        },
        60000))
        << screenText(terminal);
    EXPECT_TRUE(started);
    EXPECT_EQ(transfers.controller().resultCode(), 0);
    EXPECT_TRUE(readAll(got) == bytes) << "the received file differs";
    const std::string screen = screenText(terminal);
    EXPECT_NE(screen.find("before-marker"), std::string::npos) << screen;
    EXPECT_NE(screen.find("after-marker"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("B00"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("**"), std::string::npos) << screen;
    EXPECT_EQ(s.window->program().activity().state, shell::state::Terminal)
        << "status: " << s.window->statusBarWidget()->message().toStdString() << "\n"
        << screen;
    fs::remove(data);
}

TEST(ReceiveRoad, PausedDisplayCostsNothingWhileTheHostFloods) {
    Session s("tv-receive-pause", "exec:yes flood");
    s.start();
    ASSERT_TRUE(s.window->program().port());
    auto& terminal = s.wiring->terminal().terminal();
    ASSERT_TRUE(runUntil([&] { return terminal.screen().cursorRow() == 23; }, 20000));
    s.window->program().pressToggle(base::Toggle::Pause);
    ASSERT_TRUE(s.window->program().toggles().on(base::Toggle::Pause));
    runUntil([] { return false; }, 300); // what was on its way is drained
    std::size_t received = 0;
    auto& program = s.window->program();
    auto monitor = program.onLineEvent;
    program.onLineEvent = [&, monitor](shell::Program::LineEvent e,
                                       std::span<const std::uint8_t> b) {
        if (monitor) monitor(e, b);
        if (e == shell::Program::LineEvent::Received) received += b.size();
    };
    // The event loop as the program runs it (waiting for events, not polling).
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = cpuSeconds() - before;
    EXPECT_LT(used, 0.05 * 5.0) << "processor seconds in 5 s while paused: " << used;
    EXPECT_EQ(received, 0u);
    // Releasing Pause lets the flood through again.
    program.pressToggle(base::Toggle::Pause);
    EXPECT_TRUE(runUntil([&] { return received > 100000; }, 20000));
    program.onLineEvent = monitor;
}

// Text shown without the receive service reading it takes the rest of its road: an ASCII
// send's echo (read by the transfer), a macro's PRINT( and keys echoed locally each reach
// the screen, the capture file and a macro waiting for them. The line monitor shows only
// what crossed the line, in its own direction.
TEST(ReceiveRoad, EchoesPrintAndLocalEchoReachCaptureAndAWaitingPrompt) {
    struct Row {
        const char* origin;
        const char* peer;  // what the raw line runs once it has said "R"
        const char* print; // the waiting macro's statement after its prompt is armed
        std::function<void(test::WindowSession&)> show;
        bool sent, received; // seen by the line monitor
    } rows[] = {
        {"ASCII send echo (wait for each echo)", "exec cat", "",
         [](test::WindowSession& s) {
             std::ofstream(s.dir / "cap" / "ROAD.TXT", std::ios::binary) << "road-text\r";
             ASSERT_TRUE(s.wiring->ascii().sendAscii(s.dir / "cap", "ROAD.TXT"));
         },
         true, true},
        {"macro PRINT(", "exec cat >/dev/null", "PRINT(\"road-text^M^J\")", {}, false, false},
        {"local echo of typed keys", "exec cat >/dev/null", "",
         [](test::WindowSession& s) {
             QTest::keyClicks(s.wiring->terminal().widget()->view(), "road-text");
         },
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.origin);
        test::WindowSession s("tv-receive-local", std::string("exec:sh -c \"stty raw -echo; "
                                                              "printf R; ") +
                                                      row.peer + "\"");
        auto& r = s.current.record;
        r.asciiCharWait = 1; // the next character only after the host echoed this one
        if (std::string_view(row.origin).starts_with("local")) r.termFlags |= session::kLocalEcho;
        session::SetText(r.captureFile, "CAP.TXT");
        s.window->show();
        s.start();
        ASSERT_TRUE(s.program().port());
        ASSERT_TRUE(runUntil([&] { return s.screen().find('R') != std::string::npos; }, 20000));
        s.program().pressToggle(base::Toggle::Capture);
        ASSERT_TRUE(s.program().toggles().on(base::Toggle::Capture));
        std::string sent, received;
        auto& program = s.program();
        auto monitor = program.onLineEvent;
        program.onLineEvent = [&, monitor](shell::Program::LineEvent e,
                                           std::span<const std::uint8_t> b) {
            if (monitor) monitor(e, b);
            if (e == shell::Program::LineEvent::Sent) sent.append(b.begin(), b.end());
            if (e == shell::Program::LineEvent::Received) received.append(b.begin(), b.end());
        };

        macro::CompileResult m = macro::compileMacro(
            std::string("PROMPT PSTR(3, 7, \"road-text\") PWAIT(9, 600) PEND ") + row.print +
            " DO r = PROMPT? UNTIL(r) PUTGLOBALINT(0, r) END");
        ASSERT_TRUE(m.ok());
        auto& in = s.wiring->macros().interpreter();
        ASSERT_TRUE(in.startCompiled(m.macro, "road.tmc"));
        ASSERT_TRUE(runUntil([&] { return in.promptActive() || !in.running(); }, 20000));
        if (row.show) row.show(s);
        ASSERT_TRUE(runUntil([&] { return !in.running(); }, 30000));
        EXPECT_EQ(in.program().globalInts[0], 7) << "the prompt's string did not match";
        EXPECT_NE(s.screen().find("road-text"), std::string::npos) << s.screen();
        const fs::path file = s.dir / "cap" / "CAP.TXT";
        EXPECT_TRUE(
            runUntil([&] { return readAll(file).find("road-text") != std::string::npos; }, 20000))
            << readAll(file);
        EXPECT_TRUE(runUntil([&] { return !s.wiring->transfers().running(); }, 20000));
        EXPECT_EQ(sent.find("road-text") != std::string::npos, row.sent) << sent;
        EXPECT_EQ(received.find("road-text") != std::string::npos, row.received) << received;
        program.onLineEvent = monitor;
    }
}

} // namespace
} // namespace telvora
