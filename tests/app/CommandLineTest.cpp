/*
 * Runs ParseCommandLine over a table of argument lists and checks the whole result: four flags,
 * the settings path and the error text. Each row is one Case, which CommandLineCases hands to the
 * single test body as its parameter and GoogleTest lists under the row's name. The rows share no
 * state, so a new one needs no change elsewhere.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool headless, help, version, dashboard;
    std::string settingsPath, error;
};

// Named in test listings, not dumped as bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineCases : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(CommandLineCases, AreReadAsTheOperatorMeantThem)
{
    const Case& c = GetParam();
    // The program's own name comes first, as in argv, and the rows leave it out. The None row
    // expects no error, so this word must not be taken for a stray argument.
    std::vector<std::string> arguments{"quenmark"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.headless, c.headless);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.dashboard, c.dashboard);
    EXPECT_EQ(line.settingsPath, c.settingsPath);
    EXPECT_EQ(line.error, c.error);
}

// A refused row expects each flag false, even one given before the refused word: "--headless"
// followed by "press1" leaves headless false and reports only the error.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineCases,
    ::testing::Values(Case{"None", {}, false, false, false, false, "", ""},
                      Case{"Headless", {"--headless"}, true, false, false, false, "", ""},
                      Case{"SettingsApart", {"--headless", "--settings", "/etc/q/a.ini"}, true, false, false, false, "/etc/q/a.ini", ""},
                      Case{"SettingsJoined", {"--settings=unit.ini"}, false, false, false, false, "unit.ini", ""},
                      Case{"SettingsWithoutPath", {"--settings"}, false, false, false, false, "", "--settings needs the path of a settings file"},
                      Case{"QtOptionsLeftToQt", {"-platform", "offscreen"}, false, false, false, false, "", ""},
                      Case{"Dashboard", {"--dashboard"}, false, false, false, true, "", ""},
                      Case{"HelpAndVersion", {"--help", "--version"}, false, true, true, false, "", ""},
                      Case{"Unknown", {"--headles"}, false, false, false, false, "", "unknown option --headles"},
                      Case{"UnknownShort", {"-V"}, false, false, false, false, "", "unknown option -V"},
                      Case{"StrayArgument", {"--headless", "press1"}, false, false, false, false, "", "unexpected argument press1"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
