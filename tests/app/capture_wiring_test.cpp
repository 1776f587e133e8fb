// Capture in the main window as telvora builds it: the Capture toggle opens the session's
// capture file in the capture directory, the received text goes in through the receive
// path with the session's filter, and the tick writes it out.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "capture/capture_file.h"
#include "shell/command_ids.h"
#include "window_session.h"

#include "shell/ui/main_window.h"
#include <ctime>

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
    c.record.captureQuery = 0; // the session names its file: no dialog
    c.record.captureFilter = {};
    c.record.captureFilter[13] = 1;
    c.record.captureFilter[33] = 1;
    session::SetText(c.record.captureFile, "CAP.TXT");
    c.fileName = "cap.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(window.program().port());
    window.program().pressToggle(base::Toggle::Capture);
    ASSERT_TRUE(window.program().toggles().on(base::Toggle::Capture));
    const fs::path file = dir / "cap" / "CAP.TXT";
    test::runUntil([&] { return readAll(file) == "Hello\nworld\n"; }, 20000);
    EXPECT_EQ(readAll(file), "Hello\nworld\n");
    window.program().pressToggle(base::Toggle::Capture);
    EXPECT_FALSE(window.program().toggles().on(base::Toggle::Capture));
    fs::remove_all(dir);
}

// The session asks for the file: the CAPTURE dialog offers the date-coded name, the
// chosen name becomes the session's capture file, and captureOn starts capture with the
// session.
TEST(CaptureWiring, CaptureOnAtStartAsksForTheFileWithTheDialog) {
    test::WindowSession s("tv-capture-dialog",
                          "exec:sh -c \"stty raw -echo; head -c1 >/dev/null; printf 'hello'; "
                          "exec cat >/dev/null\"");
    s.current.record.captureQuery = 1;
    s.current.record.captureOn = 1;
    std::string offered;
    auto answered = test::answerNextDialog([&](dialogs::BuiltDialog& d) {
        offered = d.text(100);
        d.setText(100, "mine.cap");
    });
    s.start();
    ASSERT_TRUE(s.program().port());
    ASSERT_TRUE(test::runUntil([&] { return *answered; }, 20000));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(offered, capture::defaultCaptureName("BBS.TSF", local.tm_mon + 1, local.tm_mday));
    ASSERT_TRUE(
        test::runUntil([&] { return s.program().toggles().on(base::Toggle::Capture); }, 20000));
    EXPECT_EQ(session::TextOf(s.program().session().record.captureFile), "MINE.CAP");
    EXPECT_TRUE(s.program().menus().enabled(shell::cmd::BufferToCapture));
    const std::uint8_t go = 'g';
    s.program().send({&go, 1});
    EXPECT_TRUE(
        test::runUntil([&] { return readAll(s.dir / "cap" / "MINE.CAP") == "hello"; }, 20000));
}

// A device that is always full: the first write shows 1502 with the file's name and
// capture turns itself off.
TEST(CaptureWiring, FullDiskShows1502AndTurnsCaptureOff) {
    test::WindowSession s("tv-capture-full", "exec:sh -c \"printf 'some text'; exec cat\"");
    s.program().settings().captureDir = "/dev";
    session::SetText(s.current.record.captureFile, "full");
    s.start();
    ASSERT_TRUE(s.program().port());
    auto shown = test::closeNextMessageBox();
    s.program().pressToggle(base::Toggle::Capture);
    ASSERT_TRUE(s.program().toggles().on(base::Toggle::Capture));
    EXPECT_TRUE(test::runUntil([&] { return !shown->empty(); }, 20000));
    EXPECT_EQ(*shown, "Not enough disk space to save full");
    EXPECT_FALSE(s.program().toggles().on(base::Toggle::Capture));
    EXPECT_FALSE(s.program().menus().enabled(shell::cmd::BufferToCapture));
}

// Edit > Buffer to File with the cursor in column 10 of line 3: two full-width lines
// with CR LF, then the ten characters before the cursor.
TEST(CaptureWiring, BufferToFileCopiesTheLinesUpToTheCursor) {
    test::WindowSession s("tv-buffer-file",
                          "exec:sh -c \"printf 'first\\r\\nsecond\\r\\n0123456789'; exec cat\"");
    s.start();
    ASSERT_TRUE(s.program().port());
    auto& screen = s.wiring->terminal().terminal().screen();
    ASSERT_TRUE(test::runUntil(
        [&] { return screen.cursorLine() == 2 && screen.cursorColumn() == 10; }, 20000));
    auto answered =
        test::answerNextDialog([](dialogs::BuiltDialog& d) { d.setText(111, "screen"); });
    s.window->command(shell::cmd::BufferToFile);
    EXPECT_TRUE(*answered);
    EXPECT_EQ(readAll(s.dir / "down" / "SCREEN.TXT"), "first" + std::string(75, ' ') +
                                                          "\r\nsecond" + std::string(74, ' ') +
                                                          "\r\n0123456789");
}

} // namespace
} // namespace telvora
