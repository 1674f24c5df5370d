/*
 * Translates between port numbers and device paths, in both directions. A lookup tries the
 * explicit entries first and then three built-in blocks of 32 numbers each; the way back, from
 * name to number, knows the built-in blocks only. Entries that name an adapter are stored as text
 * and resolved at lookup, so a result may change from one call to the next.
 */
#include "serial/PortDevices.h"

#include <array>
#include <charconv>

namespace {

struct DeviceRange {
    int firstPort;
    const char* prefix;
};

constexpr int RangeSize = 32;
constexpr std::array<DeviceRange, 3> BuiltInRanges{{
    {1, "ttyS"},
    {33, "ttyUSB"},
    {65, "ttyACM"},
}};

} // namespace

void PortDevices::set(int number, const std::string& device, const std::string& baseDir)
{
    if (number < 1 || number > MaxPort || device.empty())
        return;
    // Absolute paths and adapter identities are stored untouched; "ttyX0" with the base "/tmp/dev"
    // becomes "/tmp/dev/ttyX0".
    if (device.front() == '/' || baseDir.empty() || AdapterIdentity::Parse(device))
        entries_[number] = device;
    else
        entries_[number] = baseDir + (baseDir.back() == '/' ? "" : "/") + device;
}

std::string PortDevices::pathOf(int number) const
{
    const auto it = entries_.find(number);
    if (it == entries_.end())
        return builtInPathOf(number);
    // An entry whose adapter is not found does not fall back to the built-in range.
    if (const auto identity = AdapterIdentity::Parse(it->second))
        return identity->FindDevice(folders_);
    return it->second;
}

std::string PortDevices::entryOf(int number) const
{
    const auto it = entries_.find(number);
    return it == entries_.end() ? std::string() : it->second;
}

std::string PortDevices::builtInPathOf(int number)
{
    for (const auto& range : BuiltInRanges) {
        // Port 40 lies 7 past 33, so it gives /dev/ttyUSB7.
        const int index = number - range.firstPort;
        if (index >= 0 && index < RangeSize)
            return std::string("/dev/") + range.prefix + std::to_string(index);
    }
    return {};
}

int PortDevices::builtInNumberOf(const std::string& deviceName)
{
    const auto slash = deviceName.rfind('/');
    const std::string name = slash == std::string::npos ? deviceName : deviceName.substr(slash + 1);
    for (const auto& range : BuiltInRanges) {
        const std::string prefix = range.prefix;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int index = -1;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        const auto [end, error] = std::from_chars(first, last, index);
        // The whole rest of the name must be a number within the block: "ttyUSB3" gives 36, while
        // "ttyUSB3x" and "ttyUSB32" give 0.
        if (error == std::errc() && end == last && index >= 0 && index < RangeSize)
            return range.firstPort + index;
    }
    return 0;
}
