/*
 * Chooses the path from the values in ExecutablePlace alone, without asking the file system:
 * beside the executable when its folder is writable and not a system program folder, otherwise
 * below configHome.
 */
#include "settings/SettingsLocation.h"

#include "settings/Settings.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Writable by root, yet where the package manager alone puts files.
bool IsSystemProgramFolder(std::string_view folder)
{
    // Matched as exact text, so a subfolder such as "/usr/bin/tools" does not count.
    constexpr std::array<std::string_view, 6> folders{"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin",
                                                      "/usr/local/sbin"};
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

}  // namespace

std::string DefaultSettingsPath(const ExecutablePlace& place)
{
    const std::size_t slash = place.path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : place.path.substr(0, slash);
    if (place.folderWritable && !IsSystemProgramFolder(folder))
        return SettingsPathFor(place.path);
    return place.configHome + "/quenmark/quenmark.ini";
}
