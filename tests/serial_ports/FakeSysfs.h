#pragma once
// A tty class folder laid out as the kernel's /sys/class/tty, built from real
// folders, files and links in a temporary folder.
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

class FakeSysfs {
public:
    std::string Path() const { return (Root() / "class/tty").string(); }

    // A USB or ACM adapter, or any other tty entry without attributes.
    void AddDevice(const std::string& name) const
    {
        std::filesystem::create_directories(Root() / "class/tty" / name);
    }

    // A legacy port with its "type" attribute (0: no UART behind it).
    void AddLegacyPort(const std::string& name, int uartType) const
    {
        AddDevice(name);
        std::ofstream(Root() / "class/tty" / name / "type") << uartType << '\n';
    }

    // A legacy port without a "type" attribute, bound to `driver`.
    void AddLegacyPortWithDriver(const std::string& name, const std::string& driver) const
    {
        const auto device = Root() / "devices" / name;
        const auto driverFolder = Root() / "drivers" / driver;
        std::filesystem::create_directories(device);
        std::filesystem::create_directories(driverFolder);
        std::filesystem::create_directory_symlink(driverFolder, device / "driver");
        AddDevice(name);
        std::filesystem::create_directory_symlink(device, Root() / "class/tty" / name / "device");
    }

private:
    std::filesystem::path Root() const { return folder_.Path(); }

    TemporaryFolder folder_;
};
