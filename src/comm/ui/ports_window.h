// System > Communication Ports in the main window: the PORTS procedure (comm/ports_dialog.h)
// in a built dialog whose device list is looked at again every second while it is open;
// OK keeps the four ports in the settings file's [Ports].
#pragma once
#include <filesystem>

namespace telvora::shell {
class MainWindow;
}

namespace telvora::comm::ui {

// `root` is where devices are looked for: "/" in the program, a tree of its own in tests.
void installPortsDialog(shell::MainWindow& window, std::filesystem::path root = "/");

} // namespace telvora::comm::ui
