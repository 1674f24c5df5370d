#pragma once
// Which device file a port number names. Numbers come from the operator's
// world ("COM7"); devices are Linux paths. Entries given explicitly (from the
// settings file's Devices section) win over the built-in ranges. An entry
// may name a USB adapter by what it is ("usb:0403:6001", with ":SERIAL", or
// a /dev/serial/by-id/ path): it names whichever device that adapter has
// now, looked up in sysfs at each asking.
#include "serial/UsbAdapters.h"

#include <map>
#include <string>

class PortDevices {
public:
    static constexpr int MaxPort = 255;

    // Maps port `number` to `device`; a relative path is taken relative to
    // `baseDir`. Numbers outside 1..MaxPort are ignored.
    void set(int number, const std::string& device, const std::string& baseDir = {});

    // The device file of port `number`, or the empty string when the number
    // names no device (0, out of range, or outside every built-in range) or
    // its adapter is not plugged in.
    std::string pathOf(int number) const;
    // What the entry of `number` says (a path or an adapter's identity),
    // empty without an entry.
    std::string entryOf(int number) const;

    // Where adapters are looked for; tests lay out folders of their own.
    void setSystemFolders(const SystemFolders& folders) { folders_ = folders; }
    const SystemFolders& systemFolders() const { return folders_; }

    // The explicit entries, ordered by number.
    const std::map<int, std::string>& entries() const { return entries_; }

    // The built-in range alone: COM1-32 /dev/ttyS0-31, COM33-64
    // /dev/ttyUSB0-31, COM65-96 /dev/ttyACM0-31.
    static std::string builtInPathOf(int number);

    // The inverse of the built-in ranges: the port number of a device name
    // such as "ttyUSB3" (or "/dev/ttyUSB3"), or 0 when it has none.
    static int builtInNumberOf(const std::string& deviceName);

private:
    std::map<int, std::string> entries_;
    SystemFolders folders_;
};
