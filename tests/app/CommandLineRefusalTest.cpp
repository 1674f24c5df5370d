// Every program started with a command line it cannot take: the usage on
// standard error, the one usage status, and nothing started or written (no
// window, no lock file, no output file, no link).
#include "cli/CommandOptions.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

struct Case {
    const char* name;
    const char* program;
    // "@" stands for the test's scratch folder.
    std::vector<std::string> arguments;
};

// Lets GoogleTest print a failing case by its name instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Collects names only, one level deep; a change inside a file or a subfolder does not show here.
std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string> InFolder(const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<std::string> placed;
    // Only a leading @ is replaced, and the slash after it is kept: with the folder /tmp/x,
    // "@/unit.ini" becomes "/tmp/x/unit.ini".
    for (const std::string& argument : arguments)
        placed.push_back(argument.starts_with('@') ? folder + argument.substr(1) : argument);
    return placed;
}

class CommandLineRefusal : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(CommandLineRefusal, TellsTheUsageAndStartsNothing)
{
    const Case& c = GetParam();
    TemporaryFolder folder;
    const std::string settings = "[Port]\nComm=1\n[LogFile]\nLogName=" + folder.File("press.log") + "\n";
    TemporaryFolder::Write(folder.File("unit.ini"), settings);
    TemporaryFolder::Write(folder.File("press.Log"), "");
    // Taken after the test's own files are written, so that any new name found later comes from
    // the program.
    const std::set<std::string> before = Entries(folder.Path());

    ChildProcess program({c.program, InFolder(c.arguments, folder.Path()), folder.Path()});
    // A program that accepted its arguments could keep running, so the wait is bounded. A status
    // without a value differs from ExitUsage, which makes a missing exit a failure.
    const std::optional<int> status = program.waitForExit(std::chrono::seconds(10));
    program.collect();

    EXPECT_EQ(status, ExitUsage) << program.errors();
    // The usage is expected to name the program by its file name alone, without the folders of its
    // path.
    const std::string name = std::filesystem::path(c.program).filename().string();
    EXPECT_NE(program.errors().find("Usage: " + name), std::string::npos) << program.errors();
    EXPECT_EQ(program.output(), "");
    EXPECT_EQ(Entries(folder.Path()), before);
    // Equal names cannot show a file rewritten in place, so the contents of both files are
    // compared too.
    EXPECT_EQ(TemporaryFolder::Read(folder.File("unit.ini")), settings);
    EXPECT_EQ(TemporaryFolder::Read(folder.File("press.Log")), "");
}

// Each row holds one thing to refuse: -V, a stray word, an unknown option, or --out with no value
// after it. The other arguments name files of the scratch folder, such as @/out.csv or
// @/unit-line, whose appearance would show that a program went ahead.
INSTANTIATE_TEST_SUITE_P(
    EveryProgram, CommandLineRefusal,
    ::testing::Values(Case{"WindowShortOption", QUENMARK, {"--settings", "@/unit.ini", "-V"}},
                      Case{"WindowStrayArgument", QUENMARK, {"--settings", "@/unit.ini", "stray"}},
                      Case{"WindowUnknownOption", QUENMARK, {"--settings", "@/unit.ini", "--frobnicate"}},
                      Case{"HeadlessShortOption", QUENMARK, {"--headless", "--settings", "@/unit.ini", "-V"}},
                      Case{"HeadlessStrayArgument", QUENMARK, {"--headless", "--settings=@/unit.ini", "stray"}},
                      Case{"ExportShortOption", QUENMARK_EXPORT, {"-V", "--out", "@/out.csv", "@/unit.db"}},
                      Case{"ExportStrayArgument", QUENMARK_EXPORT, {"--out", "@/out.csv", "@/unit.db", "stray"}},
                      Case{"ExportUnknownOption", QUENMARK_EXPORT, {"--frobnicate", "--out", "@/out.csv", "@/unit.db"}},
                      Case{"SplitShortOption", QUENMARK_SPLIT, {"-V", "@/press.Log"}},
                      Case{"SplitUnknownOption", QUENMARK_SPLIT, {"--frobnicate", "@/press.Log"}},
                      Case{"SplitOutWithoutFolder", QUENMARK_SPLIT, {"@/press.Log", "--out"}},
                      Case{"SimulatorShortOption", QUENMARK_UNIT_SIM, {"--link", "@/unit-line", "-V"}},
                      Case{"SimulatorStrayArgument", QUENMARK_UNIT_SIM, {"--link", "@/unit-line", "stray"}},
                      Case{"SimulatorUnknownOption", QUENMARK_UNIT_SIM, {"--link", "@/unit-line", "--frobnicate"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
