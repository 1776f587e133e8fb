// telvora-terminal-preview: the terminal window alone, on a program started on a pty
// ("exec:") or on a playback file, for screenshots, manual checks and throughput figures;
// RLE pictures open in windows of their own.
//   telvora-terminal-preview [--emulation NAME] [--columns 80|132] [--font FACE]
//       (--exec "COMMAND" | --playback FILE) [--send TEXT]... [--send-delay MS]
//       [--screenshot FILE.png] [--quit-after MS] [--throughput] [--at X,Y]
// --send texts (with \r \n \e escapes) go to the program one by one, --send-delay apart.
// --throughput prints the time until the program ended and its output was drained, and
// the largest gap between two ticks meanwhile (how responsive the window stayed).
#include "comm/line_sender.h"
#include "comm/receive_service.h"
#include "comm/ui/line_watcher.h"
#include "platform/exec_port.h"
#include "platform/port_factory.h"
#include "terminal/receive_feed.h"
#include "terminal/receive_path.h"
#include "terminal/ui/picture_windows.h"
#include "terminal/ui/terminal_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace telvora;
using namespace telvora::terminal;

namespace {

// A backslash before r, n or e gives CR, LF or ESC, and before any other character gives that
// character, so a doubled backslash gives one; a backslash at the very end is kept as it is.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char e = s[++i];
        out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 'e' ? '\033' : e;
    }
    return out;
}

struct Options {
    TerminalSettings settings;
    std::string font;
    std::string exec;
    std::string playback;
    std::vector<std::string> sends;
    int sendDelay = 1500;
    std::string screenshot;
    int quitAfter = 0;
    bool throughput = false;
    QPoint at{-1, -1}; // where the window goes (the window manager chooses otherwise)
};

// An option that takes a value matches only when another argument follows, so a trailing "--send"
// with no text falls through to the final else and the parse fails, as any unknown argument does.
bool parse(const QStringList& args, Options& o) {
    for (int i = 1; i < args.size(); ++i) {
        QString a = args[i];
        bool v = i + 1 < args.size();
        // next() moves i onto the value, so the loop's own increment then steps past it.
        auto next = [&] { return args[++i].toStdString(); };
        if (a == "--emulation" && v) {
            auto e = emulationFromName(next());
            if (!e) return false;
            o.settings.emulation = *e;
        } else if (a == "--columns" && v)
            o.settings.columns = std::stoi(next());
        else if (a == "--font" && v)
            o.font = next();
        else if (a == "--exec" && v)
            o.exec = next();
        else if (a == "--playback" && v)
            o.playback = next();
        else if (a == "--send" && v)
            o.sends.push_back(unescape(next()));
        else if (a == "--send-delay" && v)
            o.sendDelay = std::stoi(next());
        else if (a == "--screenshot" && v)
            o.screenshot = next();
        else if (a == "--quit-after" && v)
            o.quitAfter = std::stoi(next());
        else if (a == "--throughput")
            o.throughput = true;
        else if (a == "--at" && v) {
            // Exactly two comma-separated parts are required: "10,20" gives (10, 20); a part that
            // is not a number reads as 0.
            QStringList xy = args[++i].split(',');
            if (xy.size() != 2) return false;
            o.at = {xy[0].toInt(), xy[1].toInt()};
        } else
            return false;
    }
    // Either a program or a playback file is required; when both are given, main starts the
    // program and the playback file is ignored.
    return !o.exec.empty() || !o.playback.empty();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), o)) {
        std::fprintf(stderr, "usage: telvora-terminal-preview [--emulation NAME] [--columns N] "
                             "(--exec CMD | --playback FILE) [--send TEXT]... [--screenshot PNG] "
                             "[--quit-after MS] [--throughput]\n");
        return 2;
    }
    o.settings.scrollPages = 1;
    Terminal terminal(o.settings);
    ReceivePath path(terminal);
    ui::TerminalWidget window(terminal);
    // A pixel height of 0 picks the default size, and the font is set before autoSize() is asked
    // for the window size.
    window.applyDisplaySettings(QString::fromStdString(o.font), 0, true);
    window.resize(window.autoSize());
    window.setWindowTitle("Telvora terminal");
    // The default x of -1 leaves the placement to the window manager.
    if (o.at.x() >= 0) window.move(o.at);
    window.show();
    window.setFocus();
    ui::PictureWindows pictures(terminal.pictures(), &window); // Vidtex and VT-52 RLE pictures

    // Bytes read over the whole run, used only in the throughput report.
    qsizetype received = 0;
    std::unique_ptr<platform::SerialPort> port;
    comm::ReceiveService service;
    ReceiveFeed feed(path);
    service.setDefaultOwner(&feed);
    comm::LineSender sender;
    // Answers the terminal generates go through the line sender while a port is open; in playback
    // there is no port, so they are dropped.
    struct Replies : ReplySink {
        std::function<void(std::span<const std::uint8_t>)> send;
        void reply(std::span<const std::uint8_t> b) override { send(b); }
    } replies;
    replies.send = [&](std::span<const std::uint8_t> b) {
        if (port) sender.send(*port, b);
    };
    terminal.setReplySink(&replies);
    std::unique_ptr<comm::ui::LineWatcher> watcher;
    if (!o.exec.empty()) {
        platform::OpenResult r = platform::openPort("exec:" + o.exec, {});
        if (!r) {
            std::fprintf(stderr, "cannot start %s: %s\n", o.exec.c_str(), r.error.reason.c_str());
            return 1;
        }
        port = std::move(r.port);
        // One service round reads from the port into the feed and the receive path, counts the
        // bytes, asks for a paced repaint, pushes queued output, and reports whether another round
        // is wanted.
        auto pass = [&] {
            const auto o = service.service(*port);
            received += static_cast<qsizetype>(o.read);
            if (o.read) window.noteReceived();
            sender.pump(*port);
            return o.more;
        };
        // The watcher watches the pty's descriptor, running the round, and asks the two other
        // calls whether to wait for reading and whether output is still queued.
        watcher = std::make_unique<comm::ui::LineWatcher>(
            port->fd(), comm::ui::LineWatcher::Calls{pass, [&] { return service.wantsRead(); },
                                                     [&] { return !sender.idle(); }});
        QObject::connect(
            &window, &ui::TerminalWidget::sendRequested, &window, [&](const QByteArray& b) {
                sender.send(*port, std::span(reinterpret_cast<const std::uint8_t*>(b.data()),
                                             static_cast<std::size_t>(b.size())));
                // Refreshing lets the watcher see that the sender now has output queued.
                watcher->refresh();
            });
        window.setOnline(true);
    } else {
        // Playback reads the whole file and feeds it through the receive path in a single call
        // before the event loop starts; a file that cannot be opened ends the program with 1.
        QFile f(QString::fromStdString(o.playback));
        if (!f.open(QIODevice::ReadOnly)) return 1;
        QByteArray bytes = f.readAll();
        path.setPlayback(true);
        window.setPlayback(true);
        path.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            static_cast<std::size_t>(bytes.size())));
    }

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 worstGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        qint64 now = clock.elapsed();
        // Ticks are due every 55 ms, so a worst gap well above that shows the event loop was
        // blocked, for example by a long receive pass.
        worstGap = std::max(worstGap, now - lastTick);
        lastTick = now;
        if (watcher) watcher->serviceNow();
        window.tick();
        auto* exec = dynamic_cast<platform::ExecPort*>(port.get());
        // Only a started program can end the throughput run: its exit, with no input left pending,
        // ends it. now is in milliseconds, so 5,000,000 bytes in 2000 ms gives 5e6 / 1e3 / 2000 =
        // 2.5 MB/s.
        if (o.throughput && exec && !exec->running() && port->pendingIn() == 0) {
            std::printf("%lld bytes drained after %.3f s (%.1f MB/s); longest gap between "
                        "ticks %lld ms\n",
                        static_cast<long long>(received), static_cast<double>(now) / 1000.0,
                        static_cast<double>(received) / 1e3 / static_cast<double>(now),
                        static_cast<long long>(worstGap));
            app.quit();
        }
    });
    tick.start(55);

    for (std::size_t i = 0; i < o.sends.size(); ++i) {
        // Send i fires at sendDelay × (i + 1): three sends with the default 1500 ms go at 1.5, 3.0
        // and 4.5 s. They are written straight to the port, not through the line sender.
        QTimer::singleShot(o.sendDelay * static_cast<int>(i + 1), &window, [&, i] {
            const std::string& s = o.sends[i];
            if (port)
                port->write(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
        });
    }
    // Without --quit-after the run ends one delay after the last send: 6000 ms for three sends,
    // 1500 ms for none.
    int end = o.quitAfter > 0 ? o.quitAfter : o.sendDelay * static_cast<int>(o.sends.size() + 1);
    // With --throughput and no --quit-after, this timer is not set and only the throughput check
    // ends the run.
    if (!o.throughput || o.quitAfter > 0) {
        QTimer::singleShot(end, &window, [&] {
            // A last tick and event pass paint what has arrived before the window is grabbed for
            // the screenshot.
            window.tick();
            QApplication::processEvents();
            if (!o.screenshot.empty()) window.grab().save(QString::fromStdString(o.screenshot));
            app.quit();
        });
    }
    // The lambdas capture locals by reference, which stay alive because the event loop runs inside
    // main.
    return app.exec();
}
