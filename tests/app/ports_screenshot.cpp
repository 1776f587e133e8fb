// System > Communication Ports under a real X server and window manager, over a fake sysfs
// and /dev with two USB adapters and a UART: docs/ports-dialog.png. Run by
// tests/app/ports_screenshot.sh. Usage: ports_screenshot OUT_DIR
#include "app/program_wiring.h"
#include "comm/ports_dialog.h"
#include "comm/ui/ports_window.h"
#include "dialogs/ui/built_dialog.h"
#include "fake_device_tree.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include "screenshot_support.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>

using namespace telvora;

// Takes one screenshot of the Communication Ports dialog and exits; the return code is 2 without
// an output directory, otherwise whatever the event loop returns.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ports_screenshot OUT_DIR\n");
        return 2;
    }
    const QString outDir = argv[1];
    // The fake tree gives the dialog two USB adapters, one of them with an empty by-id name, and
    // two UARTs to list.
    test::FakeDeviceTree tree("tv-ports-shot-tree");
    tree.plugUsb("ttyUSB0", "FTDI", "FT232R USB UART", "A50285BI",
                 "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    tree.plugUsb("ttyACM0", "Arduino (www.arduino.cc)", "Uno R3", "8573531303635", "");
    tree.addUart("ttyS0", 4);
    tree.addUart("ttyS1", 0);
    const auto dir = std::filesystem::temp_directory_path() / "tv-ports-shot";
    std::filesystem::create_directories(dir);
    shell::ProgramSettings settings;
    settings.tfsDir = dir.string();
    // Each of COM1 to COM4 gets a different kind of entry (a by-id device path, a program, the
    // built-in modem and a telnet host), so the dialog shows every kind at once.
    settings.ports = {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "exec:bash",
                      "modem:", "telnet:bbs.example.org"};
    shell::MainWindow window(settings, (dir / "telvora.ini").string());
    window.resize(760, 480);
    window.show();
    app::ProgramWiring wiring(window);
    comm::ui::installPortsDialog(window, tree.root());

    // Polls every 50 ms because the dialog runs modally inside the command below; the timer stops
    // at the first BuiltDialog it sees, so only one shot is taken.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, outDir] {
        auto* d = qobject_cast<dialogs::BuiltDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        poll->stop();
        // The 1.5 s wait comes before grabbing the screen; Cancel then closes the dialog without
        // changing the settings, and the application quits 200 ms later.
        QTimer::singleShot(1500, [d, outDir] {
            test::saveRootShot(outDir + "/ports-dialog.png");
            test::clickDialogButton(d, comm::ports_ids::Cancel);
            QTimer::singleShot(200, [] { QApplication::quit(); });
        });
    });
    poll->start(50);
    // The command is issued half a second after the event loop starts, once the window has been
    // shown.
    QTimer::singleShot(500, [&window] { window.command(shell::cmd::CommPorts); });
    const int rc = application.exec();
    // The temporary settings directory is removed only after the event loop has returned.
    std::filesystem::remove_all(dir);
    return rc;
}
