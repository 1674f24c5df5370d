#pragma once
// The program's own options; anything starting with a single dash is left
// to Qt (-platform, -style, ...).
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool dashboard = false;    // the dashboard opens at start beside the main window
    std::string settingsPath;  // empty: the one beside the executable
    std::string error;         // not empty: the options could not be read
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
std::string UsageText();
