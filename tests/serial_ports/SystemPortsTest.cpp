/*
 * Checks how ListSystemPorts numbers the serial ports it finds in a sysfs tree and merges them
 * with explicit PortDevices entries. Each test fills a temporary tree, passes its path in and
 * compares the result as number and device pairs in list order. The built-in numbers are the index
 * plus 1 for ttyS, plus 33 for ttyUSB and plus 65 for ttyACM. SystemRead tells a folder that was
 * read but held no port from one that could not be read.
 */
#include "serial/SystemPorts.h"
#include "serial_ports/FakeSysfs.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<int, std::string>> Listed(const PortList& list)
{
    std::vector<std::pair<int, std::string>> result;
    for (const auto& port : list.Ports)
        result.emplace_back(port.Number, port.Device);
    return result;
}

using Ports = std::vector<std::pair<int, std::string>>;

} // namespace

TEST(SystemPorts, UsbAndAcmDevicesAreListedByNumber)
{
    FakeSysfs sysfs;
    sysfs.AddDevice("ttyACM1");
    sysfs.AddDevice("ttyUSB3");
    sysfs.AddDevice("ttyUSB0");
    EXPECT_EQ(Listed(ListSystemPorts({}, sysfs.Path())),
              (Ports{{33, "/dev/ttyUSB0"}, {36, "/dev/ttyUSB3"}, {66, "/dev/ttyACM1"}}));
}

TEST(SystemPorts, LegacyPortsCountOnlyWhereAUartIsPresent)
{
    FakeSysfs sysfs;
    // With the second argument 0, ttyS1 and ttyS2 drop out, while 4 and 1 keep ttyS0 and ttyS3.
    // Where a driver is given its name decides: serial keeps ttyS5, serial8250 drops ttyS4.
    sysfs.AddLegacyPort("ttyS0", 4);
    sysfs.AddLegacyPort("ttyS1", 0);
    sysfs.AddLegacyPort("ttyS2", 0);
    sysfs.AddLegacyPort("ttyS3", 1);
    sysfs.AddLegacyPortWithDriver("ttyS4", "serial8250");
    sysfs.AddLegacyPortWithDriver("ttyS5", "serial");
    sysfs.AddDevice("ttyS6");
    EXPECT_EQ(Listed(ListSystemPorts({}, sysfs.Path())), (Ports{{1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {6, "/dev/ttyS5"}}));
}

TEST(SystemPorts, EntriesWithoutABuiltInNumberAreLeftOut)
{
    FakeSysfs sysfs;
    // ttyUSB32 would become 33 + 32 = 65, the number of ttyACM0, so the USB range stops at index
    // 31.
    for (const auto* name : {"tty0", "tty63", "console", "ttyAMA0", "ttyUSB32", "ttyACM99", "ttyUSBx", "ptmx"})
        sysfs.AddDevice(name);
    sysfs.AddDevice("ttyACM31");
    EXPECT_EQ(Listed(ListSystemPorts({}, sysfs.Path())), (Ports{{96, "/dev/ttyACM31"}}));
}

TEST(SystemPorts, ExplicitEntriesOverrideAndAddPorts)
{
    FakeSysfs sysfs;
    sysfs.AddDevice("ttyUSB0");
    sysfs.AddDevice("ttyUSB1");
    sysfs.AddLegacyPort("ttyS0", 4);
    PortDevices devices;
    // 34 is also the built-in number of ttyUSB1, so the entry replaces that device. 7 adds a
    // second number for ttyUSB0, which stays listed as 33 too.
    devices.set(34, "/dev/serial/by-id/usb-press");
    devices.set(7, "/dev/ttyUSB0");
    devices.set(200, "sim/pty", "/opt/quenmark");
    EXPECT_EQ(Listed(ListSystemPorts(devices, sysfs.Path())),
              (Ports{{1, "/dev/ttyS0"},
                     {7, "/dev/ttyUSB0"},
                     {33, "/dev/ttyUSB0"},
                     {34, "/dev/serial/by-id/usb-press"},
                     {200, "/opt/quenmark/sim/pty"}}));
}

TEST(SystemPorts, AnEmptyFolderListsOnlyTheExplicitEntries)
{
    FakeSysfs sysfs;
    sysfs.AddDevice("tty0");
    const auto empty = ListSystemPorts({}, sysfs.Path());
    EXPECT_TRUE(empty.SystemRead);
    EXPECT_EQ(Listed(empty), Ports{});
    PortDevices devices;
    devices.set(9, "/dev/pts/4");
    EXPECT_EQ(Listed(ListSystemPorts(devices, sysfs.Path())), (Ports{{9, "/dev/pts/4"}}));
}

TEST(SystemPorts, AFolderThatCannotBeReadStillListsTheExplicitEntries)
{
    TemporaryFolder folder;
    TemporaryFolder::Write(folder.File("plain-file"), "not a folder");
    PortDevices devices;
    devices.set(9, "/dev/pts/4");
    devices.set(2, "/dev/ttyUSB3");
    for (const auto& path : {folder.File("missing"), folder.File("plain-file")}) {
        SCOPED_TRACE(path);
        const auto list = ListSystemPorts(devices, path);
        EXPECT_FALSE(list.SystemRead);
        EXPECT_EQ(Listed(list), (Ports{{2, "/dev/ttyUSB3"}, {9, "/dev/pts/4"}}));
    }
}
