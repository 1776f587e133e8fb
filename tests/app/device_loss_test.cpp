// A serial device that goes away under an open session (a USB adapter pulled out), played
// by a pty whose other side is closed: the program takes it as a lost carrier (the
// message, Start off, the port closed, ONLINE? disconnected), then costs no processor
// time, and Start opens the device again once it is back under the same name.
#include "app/macro_window_program.h"
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "platform/pty_pair.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

constexpr int kBound = 20000; // ms: a limit, never a pace

double processorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The event loop as the program runs it (blocked until something happens) for `ms`.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Answers every message box with OK and keeps their texts.
struct BoxAnswerer {
    QTimer timer;
    std::vector<std::string> texts;
    BoxAnswerer() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                texts.push_back(box->text().toStdString());
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer.start(100);
    }
};

void writeAll(int fd, const std::string& s) {
    ASSERT_EQ(::write(fd, s.data(), s.size()), ssize_t(s.size()));
}

} // namespace

TEST(DeviceLoss, LostCarrierThenIdleAndStartReopens) {
    const fs::path dir = fs::temp_directory_path() / "tv-device-loss";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A stable name for the device, as /dev/serial/by-id gives one; it follows the device.
    const fs::path device = dir / "usb-Test_Adapter-if00";
    auto plugIn = [&](platform::PtyPair& pair) {
        fs::remove(device);
        fs::create_symlink(pair.slavePath(), device);
    };

    auto pair = std::make_unique<platform::PtyPair>();
    ASSERT_TRUE(pair->ok()) << pair->error();
    plugIn(*pair);
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.ports[0] = device.string();
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    auto& program = window.program();
    std::string received;
    auto monitor = program.onLineEvent;
    program.onLineEvent = [&](shell::Program::LineEvent e, std::span<const std::uint8_t> bytes) {
        if (e == shell::Program::LineEvent::Received) received.append(bytes.begin(), bytes.end());
        if (monitor) monitor(e, bytes);
    };
    BoxAnswerer boxes;

    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.fileName = "device.tsf";
    program.applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(program.port());
    writeAll(pair->master().fd(), "hello-from-device");
    ASSERT_TRUE(
        runUntil([&] { return received.find("hello-from-device") != std::string::npos; }, kBound))
        << received;
    auto& macroView = wiring.macros().program();
    EXPECT_EQ(macroView.connectionStatus(), 2); // ONLINE?: on line locally

    pair->takeMaster().reset(); // pulled out
    ASSERT_TRUE(runUntil([&] { return !program.port(); }, kBound));
    EXPECT_EQ(macroView.connectionStatus(), 3); // ONLINE?: disconnected
    EXPECT_FALSE(program.toggles()[base::Toggle::Start].on);
    ASSERT_TRUE(runUntil([&] { return !boxes.texts.empty(); }, kBound));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"No Carrier Detected"});

    // Gone and closed: nothing wakes the program but its own timers.
    const double before = processorSeconds();
    idleFor(5000);
    const double used = processorSeconds() - before;
    std::printf("processor time over 5 s after the device went: %.3f s\n", used);
    EXPECT_LT(used, 0.5);

    // Plugged in again (a new pty behind the same name): Start opens it.
    pair = std::make_unique<platform::PtyPair>();
    ASSERT_TRUE(pair->ok()) << pair->error();
    plugIn(*pair);
    received.clear();
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(program.port());
    EXPECT_EQ(macroView.connectionStatus(), 2);
    writeAll(pair->master().fd(), "back-again");
    EXPECT_TRUE(runUntil([&] { return received.find("back-again") != std::string::npos; }, kBound))
        << received;
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// While the display is paused nobody reads the line; the loss is still seen (the hang-up)
// and the session ends the same way.
TEST(DeviceLoss, SeenWhileTheDisplayIsPaused) {
    const fs::path dir = fs::temp_directory_path() / "tv-device-loss-paused";
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::PtyPair pair;
    ASSERT_TRUE(pair.ok()) << pair.error();
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.ports[0] = pair.slavePath();
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    auto& program = window.program();
    BoxAnswerer boxes;
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.fileName = "device.tsf";
    program.applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(program.port());
    program.pressToggle(base::Toggle::Pause);
    ASSERT_TRUE(program.toggles()[base::Toggle::Pause].on);
    pair.takeMaster().reset();
    ASSERT_TRUE(runUntil([&] { return !program.port(); }, kBound));
    EXPECT_EQ(wiring.macros().program().connectionStatus(), 3);
    ASSERT_TRUE(runUntil([&] { return !boxes.texts.empty(); }, kBound));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"No Carrier Detected"});
}

} // namespace telvora
