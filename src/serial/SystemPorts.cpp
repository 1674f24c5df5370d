/*
 * Merges the numbered serial devices found in sysfs with the explicit settings entries into one
 * list ordered by number. SystemDevices scans the folder, Counts filters its entries, and
 * ListSystemPorts lays the explicit entries over the result. Device paths are built from the entry
 * names alone; nothing under /dev is opened or checked.
 */
#include "serial/SystemPorts.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

bool IsLegacyName(const std::string& name)
{
    return name.starts_with("ttyS");
}

bool UartPresent(const fs::path& ttyEntry)
{
    std::ifstream typeFile(ttyEntry / "type");
    int uartType = 0;
    // Extraction fails when the attribute is missing or not a number, and only then does the
    // driver link decide; a readable 0 settles it without looking further.
    if (typeFile >> uartType)
        return uartType != 0;
    std::error_code error;
    const auto driver = fs::read_symlink(ttyEntry / "device" / "driver", error);
    return !error && driver.filename() != "serial8250";
}

bool Counts(const fs::directory_entry& entry)
{
    const auto name = entry.path().filename().string();
    if (PortDevices::builtInNumberOf(name) == 0)
        return false;
    return !IsLegacyName(name) || UartPresent(entry.path());
}

// The system's devices by number; std::nullopt when the folder cannot be read.
std::optional<std::map<int, std::string>> SystemDevices(const std::string& sysfsTtyDir)
{
    std::error_code error;
    fs::directory_iterator entry(sysfsTtyDir, error);
    if (error)
        return std::nullopt;

    std::map<int, std::string> ports;
    // A failure half-way keeps what was found up to then.
    while (entry != fs::directory_iterator()) {
        if (Counts(*entry)) {
            const auto name = entry->path().filename().string();
            ports[PortDevices::builtInNumberOf(name)] = "/dev/" + name;
        }
        if (entry.increment(error); error)
            break;
    }
    return ports;
}

} // namespace

PortList ListSystemPorts(const PortDevices& devices, const std::string& sysfsTtyDir)
{
    auto system = SystemDevices(sysfsTtyDir);
    auto ports = system.value_or(std::map<int, std::string>{});
    // Runs after the scan so that the assignment replaces a system device: an explicit entry 1
    // takes the place of whatever the scan stored under 1.
    for (const auto& [number, device] : devices.entries())
        ports[number] = device;

    PortList list;
    list.SystemRead = system.has_value();
    for (const auto& [number, device] : ports)
        list.Ports.push_back({number, device});
    return list;
}
