// The built-in modem in the main window under a real X server and window manager: a
// session on line after dialling (the status bar says at what speed), and a Phone
// session's directory once the modem is ready. Run by tests/app/modem_screenshot.sh.
// Usage: modem_screenshot OUT_DIR
#include "app/program_wiring.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include "screenshot_support.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace telvora;

namespace {

// Set once from argv[1] in main and read by saveShot for every screenshot path.
QString outDir;

// Each shot lands at OUT_DIR/name.png, so "modem-online" becomes OUT_DIR/modem-online.png.
void saveShot(const QString& name) {
    test::saveRootShot(outDir + "/" + name + ".png");
}

// Polls until `ready`, lets the screen settle, then acts.
void when(std::function<bool()> ready, std::function<void()> act) {
    // The timer lives on the heap because when() returns at once; it deletes itself through
    // deleteLater only once ready() holds, polling every 50 ms.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, ready, act] {
        if (!ready()) return;
        // Stopping before scheduling makes act run exactly once, 1000 ms after the first ready
        // poll.
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(1000, act);
    });
    poll->start(50);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Without OUT_DIR the program exits with 2 before any window is made.
    if (argc < 2) {
        std::fprintf(stderr, "usage: modem_screenshot OUT_DIR\n");
        return 2;
    }
    outDir = argv[1];
    const auto dir = std::filesystem::temp_directory_path() / "tv-modem-shot";
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "telvora.ini").string();
    // The phone-book entry gives 555-0142 code 17 at speed 9600 and a shell that prints a banner,
    // then echoes input through cat.
    std::ofstream(ini) << "[Phone Book]\n"
                          "555-0142=code 17, speed 9600; exec:sh -c \"printf 'Welcome to the "
                          "Harbour BBS\\r\\n\\r\\nLogin: '; exec cat\"\n";
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    // COM1 goes to the built-in modem, so a session with a number dials through it.
    settings.ports[0] = "modem:";
    shell::MainWindow window(settings, ini);
    window.resize(760, 480);
    window.show();
    app::ProgramWiring wiring(window);
    auto& program = window.program();

    // A terminal session whose modem reports the 9600 error-corrected connect.
    session::CurrentSession c;
    c.record.connectLocal = 0;
    session::SetText(c.record.dialNumber, "555-0142");
    // This is the same 17 the phone-book entry names for this number.
    c.record.resultCodes[10] = 17;
    c.fileName = "harbour.tsf";
    program.applySession(c);
    window.command(shell::cmd::StartSession);
    // The stages are chained, each starting inside the previous act; the lambdas capture main's
    // locals by reference, which stay alive while exec runs.
    when([&] { return program.activity().connection == shell::ConnectionKind::Modem; },
         [&] {
             saveShot("modem-online");
             window.command(shell::cmd::StartSession); // hang up
             // The phone session starts only after the hang-up has released the port.
             when([&] { return !program.port(); },
                  [&] {
                      session::CurrentSession phone;
                      phone.record.sessionType = session::kPhoneSession;
                      phone.record.connectLocal = 0;
                      session::SetText(phone.record.dialNumber, "555-0142");
                      phone.phoneEntries = {
                          session::PhoneEntry::Make("Harbour BBS", "Sysop", "555-0142"),
                          session::PhoneEntry::Make("Acme Supply", "Jo Rivers", "L555-0199"),
                          session::PhoneEntry::Make("Library", "Front Desk", "555-0110")};
                      phone.fileName = "directory.tsf";
                      program.applySession(phone);
                      window.command(shell::cmd::StartSession);
                      // Dial (button 386) being enabled is the sign the directory is ready to
                      // shoot.
                      when(
                          [&] {
                              auto* d = wiring.modem().phoneDialog();
                              auto* dial = d ? qobject_cast<QPushButton*>(d->widget(386)) : nullptr;
                              return dial && dial->isEnabled();
                          },
                          [&] {
                              saveShot("modem-phonecall");
                              QApplication::exit(0);
                          });
                  });
         });
    // This is a watchdog: if the chain has not finished within 60 s, exec returns 1.
    QTimer::singleShot(60000, [] { QApplication::exit(1); });
    // exec returns the code passed to QApplication::exit, which becomes the program's exit status.
    return application.exec();
}
