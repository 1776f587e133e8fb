// End to end in the main program: in a Vidtex session, an RLE picture that arrives on the
// line (a shell on the session's pty) opens its own window showing the bitmap, and the
// text around it reaches the terminal screen.
#include "app/program_wiring.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "support/event_wait.h"
#include "terminal/ui/picture_window.h"

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

terminal::ui::PictureWindow* pictureWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<terminal::ui::PictureWindow*>(w)) return p;
    return nullptr;
}

TEST(PictureWiring, VidtexPictureFromTheLineOpensItsWindow) {
    const fs::path dir = fs::temp_directory_path() / "tv-picture-wiring";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Row 0: 10 black, 20 white; the rest black. Then text after the picture.
    std::ofstream(dir / "host.out", std::ios::binary) << "Weather\r\n\033GH*4\033GNafter";

    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.ports[0] = "exec:sh -c \"cat " + (dir / "host.out").string() + "; exec cat\"";
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    auto& terminal = wiring.terminal();
    session::CurrentSession c;
    c.record.connectLocal = 1;
    c.record.emulation = 3; // Vidtex
    c.fileName = "vidtex.tsf";
    window.program().applySession(c);
    window.command(shell::cmd::StartSession);
    ASSERT_TRUE(window.program().port());

    auto& screen = terminal.terminal().screen();
    auto shown = [&] { return pictureWindow() && screen.chars(screen.screenTop() + 1)[0] == 'a'; };
    ASSERT_TRUE(test::runUntil(shown, 20000));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen.chars(screen.screenTop())), 7),
              "Weather");
    QImage image = pictureWindow()->image();
    ASSERT_EQ(image.size(), QSize(256, 192));
    EXPECT_EQ(QColor(image.pixel(9, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(10, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(29, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(30, 0)), QColor(Qt::black));
    EXPECT_TRUE(pictureWindow()->isVisible());
}

} // namespace
} // namespace telvora
