/*
 * Wires the Communication Ports command to a modal PORTS dialog. Its procedure starts from the
 * saved port settings and looks for devices under the given root. A one-second timer rescans while
 * the dialog runs. Only OK writes the procedure's result back, into a copy of the whole settings,
 * so every other setting is kept.
 */
#include "comm/ui/ports_window.h"

#include "comm/ports_dialog.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <QTimer>

namespace telvora::comm::ui {

namespace {

// Often enough to follow a plug at once to the eye, seldom enough to cost nothing.
constexpr int kRescanMs = 1000;

void runPortsDialog(shell::MainWindow& window, const std::filesystem::path& root) {
    auto t = dialogs::builtInDialog("PORTS");
    // Without the template the command does nothing and no settings change.
    if (!t) return;
    PortsDialog proc(window.program().settings().ports,
                     [root] { return platform::FindSerialDevices(root); });
    proc.onHelp = [&window](int context) { window.openHelp(context); };
    dialogs::BuiltDialog dialog(*t, &proc, &window);
    QTimer rescan;
    QObject::connect(&rescan, &QTimer::timeout, &dialog, [&] { proc.rescan(dialog); });
    rescan.start(kRescanMs);
    if (dialog.run() != dialogs::IdOk) return;
    shell::ProgramSettings s = window.program().settings();
    s.ports = proc.result();
    window.saveSettings(s);
}

} // namespace

void installPortsDialog(shell::MainWindow& window, std::filesystem::path root) {
    window.program().menus().enable(shell::cmd::CommPorts);
    window.setCommandHandler(shell::cmd::CommPorts,
                             [&window, root] { runPortsDialog(window, root); });
}

} // namespace telvora::comm::ui
