#include "app/CommandLine.h"

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--headless") {
            line.headless = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--dashboard") {
            line.dashboard = true;
        } else if (argument == "--settings") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                line.error = "--settings needs the path of a settings file";
                return line;
            }
            line.settingsPath = arguments[++i];
        } else if (argument.starts_with("--settings=")) {
            line.settingsPath = argument.substr(std::string("--settings=").size());
        } else if (argument.starts_with("--")) {
            line.error = "unknown option " + argument;
            return line;
        }
    }
    return line;
}

std::string UsageText()
{
    return "Usage: quenmark [--headless | --dashboard] [--settings PATH]\n"
           "Watches and records a high-frequency heating power unit over a serial line.\n"
           "\n"
           "  --headless        record without a window: no display and no dialog; what\n"
           "                    the window would show goes to standard error\n"
           "  --dashboard       open the dashboard at start beside the main window\n"
           "  --settings PATH   the settings file (default: the executable's path with\n"
           "                    .ini appended); one running program per settings file\n"
           "  --version         print the version and exit\n"
           "  --help            print this help and exit\n"
           "\n"
           "Exit status: 0 ended normally; 1 the settings could not be written back;\n"
           "2 no usable history file name (headless); 3 another Quenmark runs with the\n"
           "same settings file; 64 unreadable options.\n";
}
