// Capture in the main window as telvora builds it: the Capture toggle opens the session's
// capture file in the capture directory, the received text goes in through the receive
// path with the session's filter, and the tick writes it out.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "shell/ui/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

using test::readAll;

TEST(CaptureWiring, ToggleCapturesFilteredTextIntoTheCaptureDirectory) {
    const fs::path dir = fs::temp_directory_path() / "tv-capture-wiring";
    fs::remove_all(dir);
    fs::create_directories(dir);
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.downloadDir = dir.string();
    settings.captureDir = (dir / "cap").string();
    settings.ports[0] = "exec:sh -c \"sleep 1; printf '\\033[1mHello\\033[0m\\r\\nworld\\r\\n'; "
                        "exec cat\"";
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.captureFilter = {};
    c.record.captureFilter[13] = 1;
    c.record.captureFilter[33] = 1;
    session::SetText(c.record.captureFile, "CAP.TXT");
    c.fileName = "cap.tsf";
    window.program().applySession(c);
    window.command(203);
    ASSERT_TRUE(window.program().port());
    window.program().pressToggle(shell::Toggle::Capture);
    ASSERT_TRUE(window.program().toggles().on(shell::Toggle::Capture));
    const fs::path file = dir / "cap" / "CAP.TXT";
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && readAll(file) != "Hello\nworld\n")
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(readAll(file), "Hello\nworld\n");
    window.program().pressToggle(shell::Toggle::Capture);
    EXPECT_FALSE(window.program().toggles().on(shell::Toggle::Capture));
    fs::remove_all(dir);
}

} // namespace
} // namespace telvora
