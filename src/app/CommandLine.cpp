/*
 * Turns the program's arguments into a CommandLine and supplies the usage text. ParseCommandLine
 * has ReadCommandWords sort the words by the table from KnownOptions, then copies over the options
 * the program acts on. The first trouble returns a CommandLine with nothing but error set, so
 * callers have to look at error first.
 */
#include "app/CommandLine.h"

#include "cli/CommandOptions.h"

namespace {

std::vector<KnownOption> KnownOptions()
{
    std::vector<KnownOption> known{{"--headless", ""},  {"--dashboard", ""}, {"--version", ""},
                                  {"--help", ""},      {"--settings", "the path of a settings file"}};
    // QApplication takes these out of the command line itself.
    for (const char* qtOption : {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-style",
                                 "-stylesheet", "-display", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon"})
        known.push_back({qtOption, "a value"});
    // Unlike the Qt options above, this one stands alone, without a value.
    known.push_back({"-reverse", ""});
    return known;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    // Skips the program's name, so the vector must hold at least one element.
    const CommandWords words =
        ReadCommandWords(std::vector<std::string>(arguments.begin() + 1, arguments.end()), KnownOptions());
    if (!words.error.empty()) {
        line.error = words.error;
        return line;
    }
    // The program takes no free words; only the first one is named in the message.
    if (!words.arguments.empty()) {
        line.error = "unexpected argument " + words.arguments.front();
        return line;
    }
    // Qt's options match none of these names and pass without effect. Flags are only ever switched
    // on, so their order does not matter; if --settings is listed twice, the later path stays.
    for (const GivenOption& option : words.options) {
        line.headless = line.headless || option.name == "--headless";
        line.dashboard = line.dashboard || option.name == "--dashboard";
        line.version = line.version || option.name == "--version";
        line.help = line.help || option.name == "--help";
        if (option.name == "--settings")
            line.settingsPath = option.value;
    }
    return line;
}

std::string UsageLine()
{
    return "Usage: quenmark [--headless | --dashboard] [--settings PATH]\n";
}

std::string UsageText()
{
    // The exit statuses are plain text here, so a change to the codes the runs return has to be
    // carried over by hand.
    return UsageLine() +
           "Watches and records a high-frequency heating power unit over a serial line.\n"
           "\n"
           "  --headless        record without a window: no display and no dialog; what\n"
           "                    the window would show goes to standard error\n"
           "  --dashboard       open the dashboard at start beside the main window\n"
           "  --settings PATH   the settings file (default: the executable's path with\n"
           "                    .ini appended, or ~/.config/quenmark/quenmark.ini when\n"
           "                    installed); one running program per settings file\n"
           "  --version         print the version and the licence and exit\n"
           "  -h, --help        print this help and exit\n"
           "\n"
           "Headless, the settings file is only read; the window writes it back at exit.\n"
           "\n"
           "Exit status: 0 ended normally; 1 the window could not write the settings back;\n"
           "2 no usable history file name (headless); 3 another Quenmark runs with the\n"
           "same settings file; 64 unreadable options.\n";
}
