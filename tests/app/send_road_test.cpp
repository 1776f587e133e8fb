// Every origin of text for the line takes the program's one send road, in the main window
// as telvora wires it, on a memory line: the bytes reach the peer, a session that echoes
// locally shows them, the macro recorder writes them, and control notation's "^$" breaks
// the line instead of sending anything.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "automation/engine.h"
#include "dialogs/dialog_template.h"
#include "macro/compiler.h"
#include "macro/macro_dialogs.h"
#include "platform/memory_line.h"
#include "session/session_limits.h"
#include "shell/command_ids.h"
#include "shell/ui/bars.h"
#include "shell/ui/main_window.h"
#include "terminal/ui/screen_view.h"
#include "terminal/ui/terminal_widget.h"

#include <QPlainTextEdit>
#include <QTest>
#include <cctype>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::runUntil;
using test::screenText;

// A started session with local echo on a memory line; the peer end reads what is sent.
struct SendRig {
    fs::path dir;
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create();
    std::unique_ptr<platform::SerialPort> peer = line->end(platform::MemoryLine::B);
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;

    explicit SendRig(const std::string& name) : dir(fs::temp_directory_path() / name) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        shell::ProgramSettings settings;
        settings.tfsDir = dir.string();
        settings.macroDir = dir.string();
        settings.ports[0] = "mem:road";
        window = std::make_unique<shell::MainWindow>(
            settings, (dir / "telvora.ini").string(),
            [this](const std::string&, const platform::LineSettings&) {
                platform::OpenResult r;
                r.port = line->end(platform::MemoryLine::A, "mem:road");
                return r;
            });
        wiring = std::make_unique<app::ProgramWiring>(*window);
        // The recorder's end dialog answered OK: the recording is kept as offered.
        wiring->macroMenu().runDialog = [](const char* name, dialogs::DialogProcedure& p) {
            dialogs::MemoryDialogItems d(*dialogs::builtInDialog(name));
            p.init(d);
            p.command(d, macro::recorded_ids::Ok, dialogs::Notify::Clicked);
            return d.result();
        };
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.record.termFlags |= session::kLocalEcho;
        auto& keys = c.record.fkeys[session::FkeyCtrlSet(c.record)];
        session::SetText(keys[0].command, "bar^M");
        session::SetText(keys[1].command, "^$250");
        c.fileName = "road.tsf";
        c.directory = dir.string();
        window->program().applySession(c);
        window->command(shell::cmd::StartSession);
        window->show();
    }
    ~SendRig() {
        wiring.reset();
        window.reset();
    }
    shell::Program& program() { return window->program(); }
    terminal::ui::TerminalWidget& widget() { return *wiring->terminal().widget(); }
    std::string peerRead() {
        std::string got;
        std::uint8_t buf[256];
        for (;;) {
            const std::size_t n = peer->read(buf);
            if (n == 0) break;
            got.append(reinterpret_cast<const char*>(buf), n);
        }
        return got;
    }
    // The recorded source as the recorder's end dialog kept it (the name it offers).
    std::string recordedSource() const {
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string ext = e.path().extension().string();
            for (char& ch : ext)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (ext == ".TMS") return readAll(e.path());
        }
        return {};
    }
    bool runMacro(const std::string& source) {
        macro::CompileResult m = macro::compileMacro(source);
        auto& in = wiring->macros().interpreter();
        return m.ok() && in.startCompiled(m.macro, "road.tmc") &&
               runUntil([&] { return !in.running(); }, 10000);
    }
};

TEST(SendRoad, EveryOriginSendsEchoesRecordsAndBreaks) {
    struct Row {
        const char* origin;
        std::function<void(SendRig&)> send;
        const char* onLine; // what the peer reads
        const char* shown;  // on the screen by local echo ("" none)
        bool breaks;        // the line held in a break
    } rows[] = {
        {"key", [](SendRig& r) { QTest::keyClicks(r.widget().view(), "kq"); }, "kq", "kq", false},
        {"function-key bar", [](SendRig& r) { r.window->functionKeyBar()->keyPressed(0); }, "bar\r",
         "bar", false},
        {"function-key bar break", [](SendRig& r) { r.window->functionKeyBar()->keyPressed(1); },
         "", "", true},
        {"paste", [](SendRig& r) { r.widget().pasteText("pasted\n"); }, "pasted\r\n", "pasted",
         false},
        {"split-screen line",
         [](SendRig& r) {
             r.wiring->facade().pressToggle(base::Toggle::Split);
             ASSERT_TRUE(r.widget().splitEditor());
             QTest::keyClicks(r.widget().splitEditor(), "split");
             QTest::keyClick(r.widget().splitEditor(), Qt::Key_Return);
         },
         "split\r\n", "split", false},
        {"double-clicked word",
         [](SendRig& r) {
             r.wiring->terminal().terminal().write(std::string_view("word"));
             QTest::mouseDClick(r.widget().view()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
         },
         "word\r", "word", false},
        {"macro SEND(", [](SendRig& r) { ASSERT_TRUE(r.runMacro("SEND(\"mac^M\") END")); }, "mac\r",
         "mac", false},
        {"macro SEND( break", [](SendRig& r) { ASSERT_TRUE(r.runMacro("SEND(\"^$300\") END")); },
         "", "", true},
        {"automation SENDTXT",
         [](SendRig& r) {
             auto& engine = r.wiring->automation().engine();
             const std::uint32_t conv = engine.initiate("peer", "Telvora", "System");
             ASSERT_NE(conv, 0u);
             ASSERT_TRUE(engine.execute("peer", conv, "[SENDTXT(auto^M)]").ok);
         },
         "auto\r", "auto", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.origin);
        SendRig r("tv-send-road");
        ASSERT_TRUE(r.program().port());
        r.window->command(shell::cmd::MacroRecorder);
        ASSERT_TRUE(r.wiring->macroMenu().recorder().recording());
        row.send(r);
        std::string got;
        runUntil(
            [&] {
                got += r.peerRead();
                return got.size() >= std::string_view(row.onLine).size();
            },
            5000);
        EXPECT_EQ(got, row.onLine);
        EXPECT_EQ(r.line->breakOn(platform::MemoryLine::A), row.breaks);
        const std::string screen = screenText(r.wiring->terminal().terminal());
        if (*row.shown) {
            EXPECT_NE(screen.find(row.shown), std::string::npos) << screen;
        }
        r.window->command(shell::cmd::MacroRecorder); // stop: what was typed is written
        const std::string recorded = r.recordedSource();
        // What was sent comes back as a SEND( block; a break sends nothing to record.
        const std::size_t send = recorded.find("SEND(\"");
        if (*row.onLine)
            EXPECT_NE(recorded.find(std::string(row.onLine).substr(0, 2), send), std::string::npos)
                << recorded;
        else
            EXPECT_EQ(send, std::string::npos) << recorded;
    }
}

} // namespace
} // namespace telvora
