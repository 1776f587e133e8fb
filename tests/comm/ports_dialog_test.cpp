// The serial devices found under a fake sysfs and /dev, and the Communication Ports
// procedure over them: which ttys count, what is told about each, the stable by-id name
// kept in [Ports], typed lines kept as typed, and a list that follows plugging.
#include "comm/ports_dialog.h"
#include "fake_device_tree.h"

#include <gtest/gtest.h>

namespace telvora::comm {
namespace {

using platform::FindSerialDevices;
using test::FakeDeviceTree;

constexpr const char* kFtdiById = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

void layOut(FakeDeviceTree& t) {
    t.plugUsb("ttyUSB0", "FTDI", "FT232R USB UART", "A50285BI", kFtdiById);
    t.plugUsb("ttyACM0", "Arduino (www.arduino.cc)", "Uno", "", "");
    t.addUart("ttyS0", 4);  // a 16550A
    t.addUart("ttyS1", 0);  // no UART behind it
    t.addUart("ttyS10", 4); // after ttyS0 and before nothing else: ordered by number
    t.addOtherTty("tty0");
    t.addOtherTty("console");
}

TEST(SerialDevices, FoundWithWhatTheKernelKnowsOfThem) {
    FakeDeviceTree t("tv-fake-devices");
    layOut(t);
    const auto found = FindSerialDevices(t.root());
    std::vector<std::string> names;
    for (const auto& d : found)
        names.push_back(d.kernelName);
    EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB0", "ttyACM0", "ttyS0", "ttyS10"}));
    ASSERT_FALSE(found.empty());
    const auto& ftdi = found[0];
    EXPECT_EQ(ftdi.device, "/dev/ttyUSB0");
    EXPECT_EQ(ftdi.byId, std::string("/dev/serial/by-id/") + kFtdiById);
    EXPECT_EQ(ftdi.stableName(), ftdi.byId);
    EXPECT_EQ(ftdi.usbId, "0403:6001");
    EXPECT_EQ(ftdi.description(), "FTDI FT232R USB UART (serial A50285BI)");
    EXPECT_EQ(found[1].stableName(), "/dev/ttyACM0");
    EXPECT_EQ(found[1].description(), "Arduino (www.arduino.cc) Uno");
    EXPECT_EQ(found[2].description(), "serial port");
}

TEST(SerialDevices, AnEmptyOrMissingTreeHasNone) {
    FakeDeviceTree t("tv-fake-devices-empty");
    EXPECT_TRUE(FindSerialDevices(t.root()).empty());
    EXPECT_TRUE(FindSerialDevices(t.root() / "nowhere").empty());
    t.plugUsb("ttyUSB3", "X", "Y", "", "");
    std::filesystem::remove(t.root() / "dev/ttyUSB3"); // sysfs knows it, /dev not yet
    EXPECT_TRUE(FindSerialDevices(t.root()).empty());
}

struct PortsRig {
    FakeDeviceTree tree{"tv-fake-ports"};
    dialogs::MemoryDialogItems items{*dialogs::builtInDialog("PORTS")};
    PortsDialog proc{{"/dev/ttyS0", "exec:bash", "modem:", "/dev/ttyS3"},
                     [this] { return FindSerialDevices(tree.root()); }};
    std::vector<std::string> list() const { return items.listItems(ports_ids::Devices); }
    void click(int id) { proc.command(items, id, dialogs::Notify::Clicked); }
};

TEST(PortsDialog, AChosenDeviceIsKeptByItsStableNameAndTypedLinesAsTyped) {
    PortsRig r;
    layOut(r.tree);
    r.proc.init(r.items);
    ASSERT_EQ(r.list().size(), 4u);
    EXPECT_EQ(r.list()[0], "ttyUSB0  FTDI FT232R USB UART (serial A50285BI)");
    EXPECT_EQ(r.items.text(ports_ids::FirstPort + 1), "exec:bash");
    EXPECT_NE(r.items.text(ports_ids::Details).find(kFtdiById), std::string::npos);

    r.click(ports_ids::FirstUse + 1); // COM2 <- the FTDI adapter (selected first)
    r.items.setSelection(ports_ids::Devices, 1);
    r.proc.command(r.items, ports_ids::Devices, dialogs::Notify::SelectionChanged);
    EXPECT_NE(r.items.text(ports_ids::Details).find("/dev/ttyACM0"), std::string::npos);
    r.click(ports_ids::FirstUse + 3); // COM4 <- the Arduino (no by-id name)
    r.items.setText(ports_ids::FirstPort + 2, "  telnet:bbs.example.org:2323 ");
    r.items.setText(ports_ids::FirstPort + 0, "");
    r.click(ports_ids::Ok);
    ASSERT_TRUE(r.items.ended());
    EXPECT_EQ(r.items.result(), dialogs::IdOk);
    EXPECT_EQ(r.proc.result(),
              (PortsDialog::Ports{"/dev/ttyS0", std::string("/dev/serial/by-id/") + kFtdiById,
                                  "telnet:bbs.example.org:2323", "/dev/ttyACM0"}));
}

TEST(PortsDialog, TheListFollowsDevicesPluggedInAndOut) {
    PortsRig r;
    r.proc.init(r.items);
    EXPECT_EQ(r.list(), (std::vector<std::string>{"(no serial devices found)"}));
    EXPECT_FALSE(r.items.enabled(ports_ids::FirstUse));
    r.click(ports_ids::FirstUse); // nothing to use
    EXPECT_EQ(r.items.text(ports_ids::FirstPort), "/dev/ttyS0");

    r.tree.plugUsb("ttyACM0", "Arduino", "Uno", "", "");
    r.proc.rescan(r.items);
    ASSERT_EQ(r.list().size(), 1u);
    EXPECT_TRUE(r.items.enabled(ports_ids::FirstUse));
    r.tree.plugUsb("ttyUSB0", "FTDI", "FT232R USB UART", "A50285BI", kFtdiById);
    r.items.setSelection(ports_ids::Devices, 0); // the Arduino
    r.proc.rescan(r.items);
    ASSERT_EQ(r.list().size(), 2u);
    // The by-id adapter comes first; the selection stays on the Arduino.
    EXPECT_EQ(r.items.selection(ports_ids::Devices), 1);
    r.tree.unplug("ttyACM0");
    r.proc.rescan(r.items);
    ASSERT_EQ(r.list().size(), 1u);
    EXPECT_EQ(r.proc.devices()[0].kernelName, "ttyUSB0");
    r.click(ports_ids::Cancel);
    EXPECT_EQ(r.items.result(), dialogs::IdCancel);
}

} // namespace
} // namespace telvora::comm
