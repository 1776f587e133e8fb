// System > Communication Ports in the main window as telvora wires it, over a fake sysfs
// and /dev: the menu item opens the dialog, the list shows the adapter, Use puts its stable
// by-id name behind COM1, OK writes [Ports] of the settings file, and the next session
// opens what was chosen.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "comm/ports_dialog.h"
#include "comm/ui/ports_window.h"
#include "fake_device_tree.h"
#include "platform/ini_file.h"
#include "shell/command_ids.h"
#include "shell/settings_file.h"
#include "shell/ui/main_window.h"
#include "window_session.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;

TEST(PortsWindow, TheChosenAdapterIsSavedByItsStableName) {
    test::FakeDeviceTree tree("tv-ports-window-tree");
    tree.plugUsb("ttyUSB0", "FTDI", "FT232R USB UART", "A50285BI",
                 "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    test::WindowSession w("tv-ports-window", "/dev/ttyS0");
    comm::ui::installPortsDialog(*w.window, tree.root());
    ASSERT_TRUE(w.program().menus().enabled(shell::cmd::CommPorts));

    std::vector<std::string> listed;
    auto answered = test::answerNextDialog([&](dialogs::BuiltDialog& d) {
        listed = d.listItems(comm::ports_ids::Devices);
        d.setSelection(comm::ports_ids::Devices, 0);
        if (auto* b = qobject_cast<QAbstractButton*>(d.widget(comm::ports_ids::FirstUse)))
            b->click();
        d.setText(comm::ports_ids::FirstPort + 1, "telnet:127.0.0.1:2323");
    });
    w.window->command(shell::cmd::CommPorts);
    ASSERT_TRUE(*answered);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "ttyUSB0  FTDI FT232R USB UART (serial A50285BI)");
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    EXPECT_EQ(w.program().settings().ports[0], byId);
    auto ini = platform::IniFile::load(w.window->settingsPath());
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->value("Ports", "COM1"), byId);
    EXPECT_EQ(ini->value("Ports", "COM2"), "telnet:127.0.0.1:2323");
    EXPECT_EQ(shell::loadSettingsFile(w.window->settingsPath()).ports[0], byId);
}

} // namespace
} // namespace telvora
