#pragma once
// The program's own options, and Qt's window options, which are left to Qt
// (-platform, -style, ...).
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

// The whole command line, the program's name first.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The first line of UsageText, with its line feed.
std::string UsageLine();
// What --help prints.
std::string UsageText();
