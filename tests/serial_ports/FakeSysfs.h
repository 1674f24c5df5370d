#pragma once
// A tty class folder laid out as the kernel's /sys/class/tty, built from real
// folders, files and links in a temporary folder: by hand, or from a tree
// captured in the test virtual machine (tools/vm/capture-sysfs.sh).
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

class FakeSysfs {
public:
    std::string Path() const { return (Root() / "class/tty").string(); }
    std::string RootPath() const { return Root().string(); }

    // Lays out the tree `name` of the captured ones: "link PATH TARGET" and
    // "file PATH VALUE" lines, PATH relative to the root.
    void LoadTree(const std::string& name) const
    {
        std::ifstream tree(std::string(QUENMARK_SYSFS_TREES) + "/" + name);
        if (!tree)
            throw std::runtime_error("no sysfs tree " + name);
        std::string line;
        while (std::getline(tree, line)) {
            std::istringstream words(line);
            std::string kind, path, value;
            words >> kind >> path >> std::ws;
            std::getline(words, value);
            const auto at = Root() / path;
            std::filesystem::create_directories(at.parent_path());
            if (kind == "link")
                std::filesystem::create_symlink(value, at);
            else
                std::ofstream(at) << value << '\n';
        }
    }

    // The adapter behind `name` is unplugged: its tty goes from the class.
    void Unplug(const std::string& name) const { std::filesystem::remove(Root() / "class/tty" / name); }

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
