// Automation over the session bus: a client process asks a telvora main window (a second
// process of this program, wired as telvora wires it) for an item and runs an execute
// command in a loop, one call after the other, and prints calls per second and the 99th
// percentile of their latency; then the server's macro changes a hot-linked variable 1,000
// times per second and the client counts what arrives, in order, and what was lost.
// Runs under a bus of its own: without one it starts itself again under dbus-run-session.
#include "app/program_wiring.h"
#include "automation/dbus/bus_names.h"
#include "automation/dbus/dbus_automation.h"
#include "macro/compiler.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace telvora;
namespace bus = automation::bus;
constexpr int kChanges = 5000;
constexpr int kRequests = 5000;
constexpr int kExecutes = 2000;

// The server: a main window with its wiring, running the macro the client links to. Each
// suspension of the macro is one change; a precise timer lets it make one per millisecond.
int serve() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tv-automation-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    settings.macroDir = dir.string();
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    auto& interp = wiring.macros().interpreter();
    interp.builtins().set(macro::Op::Alarm,
                          [](macro::BuiltinCall&) { return macro::StepResult::Suspend; });
    const auto m =
        macro::compileMacro("B$ = \"\" N = 0 ALARM WHILE(N < " + std::to_string(kChanges) +
                            ") N = N + 1 B$ = STRINT(N) ALARM WEND ALARM END");
    if (!m.ok() || !interp.startCompiled(m.macro, "bench.tmc")) return 1;
    interp.runSlice(nullptr); // up to the first ALARM, before any change
    QElapsedTimer clock;
    int made = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (wiring.automation().engine().hotLinks() == 0) return;
        if (!clock.isValid()) clock.start();
        while (made < kChanges && made < clock.elapsed()) {
            interp.resume();
            interp.runSlice(nullptr);
            ++made;
        }
    });
    pace.start(1);
    return QApplication::exec();
}

QDBusMessage call(QDBusConnection& c, const QString& dest, const char* method, QVariantList args) {
    QDBusMessage m = QDBusMessage::createMethodCall(dest, bus::kPath, bus::kInterface, method);
    m.setArguments(std::move(args));
    return c.call(m, QDBus::Block, 10000);
}

void timedCalls(const char* what, int n, const std::function<QDBusMessage()>& one) {
    std::vector<double> us;
    us.reserve(std::size_t(n));
    int failed = 0;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        if (one().type() != QDBusMessage::ReplyMessage) ++failed;
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    const double seconds = double(all.nsecsElapsed()) / 1e9;
    std::sort(us.begin(), us.end());
    std::printf("%-28s %6d calls  %8.0f calls/s  median %7.1f us  p99 %7.1f us  failed %d\n", what,
                n, n / seconds, us[us.size() / 2], us[us.size() * 99 / 100], failed);
}

// Counts the hot link's updates: each must carry the number after the last one.
class AdviseCounter : public QObject {
    Q_OBJECT
public:
    int last = 0, inOrder = 0, outOfOrder = 0;
    QElapsedTimer first;
    qint64 lastAtNs = 0;

public Q_SLOTS:
    void onAdvised(const QDBusMessage& m) {
        if (!first.isValid()) first.start();
        const int v = m.arguments().value(2).toString().toInt();
        (v == last + 1 ? inOrder : outOfOrder)++;
        last = v;
        lastAtNs = first.nsecsElapsed();
    }
};

int client(const char* self) {
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(self, {"--serve"});
    if (!server.waitForStarted(10000)) return 1;
    QDBusConnection c = QDBusConnection::sessionBus();
    const QString dest = bus::kInstancePrefix + QString::number(server.processId());
    QElapsedTimer wait;
    wait.start();
    while (!c.interface()->isServiceRegistered(dest).value() && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const uint sys = call(c, dest, "Initiate", {"Telvora", "System"}).arguments().value(0).toUInt();
    if (!sys) {
        std::fprintf(stderr, "automation_bench: the server does not answer\n");
        return 1;
    }
    timedCalls("Request TOPICS", kRequests, [&] {
        return call(c, dest, "Request", {sys, "TOPICS"});
    });
    timedCalls("Execute [NEW]", kExecutes, [&] {
        return call(c, dest, "Execute", {sys, "[NEW]"});
    });
    timedCalls("Read (one call: open+read+end)", kRequests, [&] {
        return call(c, dest, "Read", {"", "STATUS"});
    });

    // Hot link: every value 1..kChanges must arrive, in order.
    AdviseCounter counter;
    const uint mac =
        call(c, dest, "Initiate", {"Telvora", "bench.tmc"}).arguments().value(0).toUInt();
    c.connect(dest, bus::kPath, bus::kInterface, "Advised", &counter,
              SLOT(onAdvised(QDBusMessage)));
    const QDBusMessage advised = call(c, dest, "Advise", {mac, "B$"});
    if (!mac || !advised.arguments().value(0).toBool()) {
        std::fprintf(stderr, "automation_bench: the hot link was refused\n");
        return 1;
    }
    wait.restart();
    while (counter.last < kChanges && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double seconds = double(counter.lastAtNs) / 1e9;
    std::printf("Hot link at 1,000 changes/s  %6d made  %6d arrived in order  %d out of order  "
                "%d lost  (%.0f changes/s seen)\n",
                kChanges, counter.inOrder, counter.outOfOrder, kChanges - counter.inOrder,
                seconds > 0 ? counter.inOrder / seconds : 0.0);
    server.kill();
    server.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool serving = argc > 1 && std::strcmp(argv[1], "--serve") == 0;
    if (!std::getenv("TELVORA_BENCH_OWN_BUS")) {
        // A bus of our own, never the user's.
        setenv("TELVORA_BENCH_OWN_BUS", "1", 1);
        execlp("dbus-run-session", "dbus-run-session", "--", argv[0], (char*)nullptr);
        std::perror("automation_bench: dbus-run-session");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return serving ? serve() : client(argv[0]);
}

#include "automation_bench.moc"
