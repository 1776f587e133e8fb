// Display flood: the main window, made as the running program makes it, on an exec: line
// whose host prints a text file without pause. Prints the time until every byte went
// through the terminal and how many repaints that took (at most one per display frame).
// Runs on whatever platform Qt is given; under Xvfb that is the X server's.
// Usage: display_flood_bench [MEGABYTES | --file PATH]
// A given file is flooded as it is; its last line must be "the end of the flood".
#include "main_window_rig.h"
#include "shell/command_ids.h"
#include "terminal/ui/image_transfer.h"
#include "terminal/ui/screen_view.h"
#include "terminal/ui/terminal_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace telvora;
namespace fs = std::filesystem;

namespace {

const std::string kLastLine = "the end of the flood";

std::size_t writeFlood(const fs::path& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    std::size_t written = 0;
    for (long n = 0; written < bytes; ++n) {
        const std::string line = "line " + std::to_string(n) +
                                 " of the flood: the quick brown fox jumps over the lazy dog\r\n";
        out << line;
        written += line.size();
    }
    out << kLastLine;
    return written + kLastLine.size();
}

} // namespace

int main(int argc, char** argv) {
    const bool given = argc > 2 && std::string(argv[1]) == "--file";
    const long mb = argc > 1 && !given ? std::clamp(std::atol(argv[1]), 1L, 1000L) : 30;
    terminal::ui::preferPlainImageRequests(); // as the program's main does
    QApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / "tv-display-flood";
    fs::create_directories(dir);
    const fs::path flood = given ? fs::path(argv[2]) : dir / "flood.txt";
    const std::size_t size = given ? fs::file_size(flood)
                                   : writeFlood(flood, static_cast<std::size_t>(mb) << 20);
    // The host stays on the line afterwards, so the end of the file is not a lost carrier.
    // The pty may add bytes (a CR before each LF), so the end is known by the last line.
    std::ofstream(dir / "host.sh") << "cat '" << flood.string() << "'\nsleep 60\n";

    bench::MainWindowRig rig(dir, "exec:sh " + (dir / "host.sh").string());
    auto& window = rig.window;
    window.show();
    QEventLoop shown;
    QTimer::singleShot(300, &shown, &QEventLoop::quit);
    shown.exec();

    auto& program = window.program();
    std::size_t received = 0;
    std::string tail;
    bool complete = false;
    QEventLoop done;
    program.onLineEvent = [&, monitor = program.onLineEvent](shell::Program::LineEvent e,
                                                             std::span<const std::uint8_t> b) {
        if (monitor) monitor(e, b);
        if (e != shell::Program::LineEvent::Received) return;
        received += b.size();
        tail.append(b.begin(), b.end());
        if (tail.size() > 2 * kLastLine.size()) tail.erase(0, tail.size() - kLastLine.size());
        if (tail.ends_with(kLastLine)) {
            complete = true;
            done.quit();
        }
    };
    auto* view = rig.wiring.terminal().widget()->view();
    const int paintsBefore = view->paintCount();
    QElapsedTimer clock;
    clock.start();
    window.command(shell::cmd::StartSession);
    QTimer::singleShot(120000, &done, &QEventLoop::quit);
    done.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("display flood: %.1f MB %s in %.3f s (%.1f MB/s), %d repaints, platform %s\n",
                static_cast<double>(size) / 1e6, complete ? "shown" : "NOT all shown", seconds,
                static_cast<double>(received) / seconds / 1e6, view->paintCount() - paintsBefore,
                qPrintable(QGuiApplication::platformName()));
    return complete ? 0 : 1;
}
