// Adapters found by what they are, in sysfs trees captured from the test
// virtual machine: one FTDI adapter beside the PC's UARTs, and two FTDI
// adapters told apart only by their serial numbers.
#include "serial/PortDevices.h"
#include "serial/UsbAdapters.h"
#include "serial_ports/FakeSysfs.h"

#include <gtest/gtest.h>

namespace {

// Only the sysfs side is faked; dev stays /dev because the tests compare device paths as text such
// as /dev/ttyUSB0.
SystemFolders FoldersOf(const FakeSysfs& sysfs)
{
    return {.sysfs = sysfs.RootPath(), .dev = "/dev"};
}

} // namespace

TEST(UsbAdapters, AnAdapterIsDescribedFromItsUsbDeviceAndTheUartsAreNoAdapters)
{
    FakeSysfs sysfs;
    sysfs.LoadTree("ftdi-and-uarts.tree");
    const std::vector<UsbAdapter> adapters = ListUsbAdapters(FoldersOf(sysfs));
    // ASSERT and not EXPECT, since front() on an empty vector is undefined.
    ASSERT_EQ(adapters.size(), 1u);
    const UsbAdapter& adapter = adapters.front();
    EXPECT_EQ(adapter.Device, "/dev/ttyUSB0");
    EXPECT_EQ(adapter.VendorId, "0403");
    EXPECT_EQ(adapter.ProductId, "6001");
    EXPECT_EQ(adapter.Serial, "A1B2C3");
    EXPECT_EQ(adapter.Manufacturer, "QEMU");
    EXPECT_EQ(adapter.Description(), "QEMU USB SERIAL (A1B2C3)");
    EXPECT_EQ(adapter.ByIdName, "usb-QEMU_QEMU_USB_SERIAL_A1B2C3-if00-port0") << "the name udev gives its link";
}

TEST(UsbAdapters, AnIdentityNamesTheAdapterWhateverDeviceNameItGot)
{
    FakeSysfs sysfs;
    sysfs.LoadTree("two-ftdi.tree");
    const struct {
        const char* identity;
        const char* device;
    } cases[] = {
        {"usb:0403:6001:Z9Y8X7", "/dev/ttyUSB1"},
        {"usb:0403:6001:A1B2C3", "/dev/ttyUSB0"},
        {"USB:0403:6001:A1B2C3", "/dev/ttyUSB0"},
        {"usb:0403:6001", "/dev/ttyUSB0"},  // either would do: the first by name
        {"usb:0403:6001:NOSUCH", ""},
        {"usb:067b:2303", ""},
        {"/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_Z9Y8X7-if00-port0", "/dev/ttyUSB1"},
        {"/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_Z9Y8X7-if00-port1", ""},
    };
    // Parse must accept each text, even for an adapter that is not there; absence shows only as an
    // empty path from FindDevice. A full identity picks by serial number, one without a serial
    // takes the first match by name, and a by-id link must match to its end, so port1 finds
    // nothing where port0 does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        const auto identity = AdapterIdentity::Parse(c.identity);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->FindDevice(FoldersOf(sysfs)), c.device);
    }
}

TEST(UsbAdapters, TextsThatAreNoIdentityAreLeftAsPaths)
{
    // Vendor and product are exactly four hexadecimal digits each: 60 is too short, 60011 too long
    // and 04g3 has a g. A colon after the product needs a serial behind it, and the by-id folder
    // needs a link name.
    for (const char* text : {"/dev/ttyUSB0", "unit-line", "usb:", "usb:0403", "usb:0403:60", "usb:0403-6001",
                             "usb:04g3:6001", "usb:0403:6001:", "usb:0403:60011", "/dev/serial/by-id/"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(AdapterIdentity::Parse(text));
    }
}

TEST(UsbAdapters, APortNamedByIdentityFollowsTheAdapterAndNamesNothingWhileItIsAway)
{
    FakeSysfs sysfs;
    sysfs.LoadTree("two-ftdi.tree");
    PortDevices devices;
    devices.set(7, "usb:0403:6001:A1B2C3", "/etc/quenmark");
    devices.set(8, "unit-line", "/etc/quenmark");
    devices.setSystemFolders(FoldersOf(sysfs));
    EXPECT_EQ(devices.entryOf(7), "usb:0403:6001:A1B2C3") << "an identity is no path in the settings' folder";
    EXPECT_EQ(devices.pathOf(7), "/dev/ttyUSB0");
    EXPECT_EQ(devices.pathOf(8), "/etc/quenmark/unit-line");

    sysfs.Unplug("ttyUSB0");
    // The lookup follows the tree as it is at the call, so the unplugged adapter gives an empty
    // path at once, while the entry stays and can match again later.
    EXPECT_EQ(devices.pathOf(7), "");
    EXPECT_EQ(devices.entryOf(7), "usb:0403:6001:A1B2C3");

    // Plugged in again while the other adapter held on: it comes back under
    // another name, and is found there.
    FakeSysfs later;
    later.LoadTree("two-ftdi.tree");
    later.Unplug("ttyUSB1");
    std::filesystem::rename(later.RootPath() + "/class/tty/ttyUSB0", later.RootPath() + "/class/tty/ttyUSB5");
    // Only the folders change here; the entry for 7 is not set again.
    devices.setSystemFolders(FoldersOf(later));
    EXPECT_EQ(devices.pathOf(7), "/dev/ttyUSB5");
}
