// Every program's command line, as a shell passes it: what each takes and
// refuses, and the exit status. One started with a command line it cannot
// take says the usage on standard error, exits with the one usage status,
// and starts or writes nothing (no window, no lock file, no output file, no
// link).
#include "cli/CommandOptions.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

struct Case {
    const char* name;
    // Used as a path: the test starts this program and takes the file name from it for the usage
    // line.
    const char* program;
    // "@" in an argument stands for the test's scratch folder.
    std::vector<std::string> arguments;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Lists the names directly in the folder, without going into subfolders. A set makes two listings
// comparable whatever order the directory is read in. Only names are kept, so a file whose content
// changed looks the same here.
std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Replaces the first "@" of each argument by the folder, wherever it stands: with /tmp/t,
// "--out=@/out.csv" becomes "--out=/tmp/t/out.csv". A second "@" in the same argument would stay
// as it is, and arguments without one pass unchanged.
std::vector<std::string> InFolder(const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<std::string> placed;
    // Taken by value because the copy is edited; the row's own arguments stay as written.
    for (std::string argument : arguments) {
        if (const std::size_t at = argument.find('@'); at != std::string::npos)
            argument.replace(at, 1, folder);
        placed.push_back(argument);
    }
    return placed;
}

class CommandLineRefusal : public ::testing::TestWithParam<Case> {};

// One command line and what the program answers to it. The status must match exactly, while the
// two texts need only occur somewhere in their stream. An empty text is found in any output, so ""
// in a row checks nothing about that stream.
struct Answer {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;  // "@" as above
    // In the table, 0 goes with an answer or finished work, 2 with settings the program cannot
    // use, 3 with a store that is not there, and ExitUsage with a refused command line.
    int status;
    std::string output;  // found in standard output
    std::string errors;  // found in standard error
};

void PrintTo(const Answer& a, std::ostream* out)
{
    *out << a.name;
}

class CommandLineAnswer : public ::testing::TestWithParam<Answer> {};

// Expected in the --version output of each of the five programs, so a change of this wording has
// to be made in all of them.
constexpr const char* Licence = "Licence GPL-3.0-or-later";
// Getting this message shows that the command line was accepted and the settings file it names was
// read, because the complaint is about that file's content.
constexpr const char* NoHistory = "set LogName in [LogFile]";

}  // namespace

// Checks a refusal from both sides: what the program says, and that the scratch folder is as it
// was, by its names and by the content of the two files put there. Each row gets its own folder,
// so nothing left by one row can hide or cause a difference in another.
TEST_P(CommandLineRefusal, TellsTheUsageAndStartsNothing)
{
    const Case& c = GetParam();
    TemporaryFolder folder;
    // Names a port and a history file, so that the missing history name answered in the other
    // table cannot be what stops the program here. The text is kept in a variable to be compared
    // with the file afterwards.
    const std::string settings = "[Port]\nComm=1\n[LogFile]\nLogName=" + folder.File("press.log") + "\n";
    TemporaryFolder::Write(folder.File("unit.ini"), settings);
    TemporaryFolder::Write(folder.File("press.Log"), "");
    // Taken after the test's own files are written and before the program starts, so any name that
    // differs later comes from the run.
    const std::set<std::string> before = Entries(folder.Path());

    ChildProcess program({c.program, InFolder(c.arguments, folder.Path()), folder.Path()});
    // The status is optional, and an empty one equals no number. A program that yields no status
    // within ten seconds therefore fails the comparison below instead of passing unnoticed.
    const std::optional<int> status = program.waitForExit(std::chrono::seconds(10));
    program.collect();

    EXPECT_EQ(status, ExitUsage) << program.errors();
    // The usage line is expected to name the program without its folder: for a path ending in
    // /quenmark-export it must contain "Usage: quenmark-export".
    const std::string name = std::filesystem::path(c.program).filename().string();
    EXPECT_NE(program.errors().find("Usage: " + name), std::string::npos) << program.errors();
    // The usage belongs on standard error alone, so a script reading the program's output gets
    // nothing from a refused run.
    EXPECT_EQ(program.output(), "");
    EXPECT_EQ(Entries(folder.Path()), before);
    // The listing compares names only, so the contents are checked separately to catch a file that
    // was rewritten in place.
    EXPECT_EQ(TemporaryFolder::Read(folder.File("unit.ini")), settings);
    EXPECT_EQ(TemporaryFolder::Read(folder.File("press.Log")), "");
}

// The refused word stands sometimes before and sometimes after the valid ones, so a program must
// read the whole line before it acts. The export rows name unit.db, which the test does not
// create: they still expect the usage status and not the 3 of a missing store, so the refusal has
// to come before the store is looked for.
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
                      Case{"SimulatorUnknownOption", QUENMARK_UNIT_SIM, {"--link", "@/unit-line", "--frobnicate"}},
                      Case{"PlantShortOption", QUENMARK_PLANT, {"--settings", "@/unit.ini", "-V"}},
                      Case{"PlantStrayArgument", QUENMARK_PLANT, {"--settings", "@/unit.ini", "stray"}},
                      Case{"PlantWithoutSettings", QUENMARK_PLANT, {}},
                      Case{"PlantUnknownOption", QUENMARK_PLANT, {"--frobnicate", "--settings", "@/unit.ini"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Runs one row of the Answer table in a fresh folder. Unlike the refusals, it does not look at
// what the run leaves behind, since an accepted command line may write files.
TEST_P(CommandLineAnswer, IsTheOneOfTheTable)
{
    const Answer& a = GetParam();
    TemporaryFolder folder;
    // Has a port but no [LogFile] section, so a headless start gets past its command line and then
    // stops with status 2 and the NoHistory message.
    TemporaryFolder::Write(folder.File("nohistory.ini"), "[Port]\nComm=1\n");
    // Empty, yet enough for the split rows: they expect status 0 and the file's name in the
    // output.
    TemporaryFolder::Write(folder.File("press.Log"), "");

    ChildProcess program({a.program, InFolder(a.arguments, folder.Path()), folder.Path()});
    const std::optional<int> status = program.waitForExit(std::chrono::seconds(10));
    program.collect();

    EXPECT_EQ(status, a.status) << program.errors();
    EXPECT_NE(program.output().find(a.output), std::string::npos) << program.output();
    EXPECT_NE(program.errors().find(a.errors), std::string::npos) << program.errors();
}

// Accepted: the program goes as far as the scratch folder lets it (a
// settings file without a history name, a store that is not there).
INSTANTIATE_TEST_SUITE_P(
    EveryProgram, CommandLineAnswer,
    ::testing::Values(
        Answer{"WindowVersion", QUENMARK, {"--version"}, 0, Licence, ""},
        Answer{"WindowHelp", QUENMARK, {"-h"}, 0, "  --settings PATH", ""},
        Answer{"WindowSettingsApart", QUENMARK, {"--headless", "--settings", "@/nohistory.ini"}, 2, "", NoHistory},
        Answer{"WindowSettingsJoined", QUENMARK, {"--headless", "--settings=@/nohistory.ini"}, 2, "", NoHistory},
        Answer{"WindowSingleDashName", QUENMARK, {"-headless", "-settings", "@/nohistory.ini"}, 2, "", NoHistory},
        Answer{"WindowArgumentAfterDoubleDash", QUENMARK, {"--headless", "--", "--version"}, ExitUsage, "",
               "unexpected argument --version"},
        Answer{"WindowOneDashUnknown", QUENMARK, {"-frobnicate"}, ExitUsage, "", "unknown option -frobnicate"},
        Answer{"ExportVersion", QUENMARK_EXPORT, {"--version"}, 0, Licence, ""},
        Answer{"ExportHelp", QUENMARK_EXPORT, {"--help"}, 0, "  --encoding E", ""},
        Answer{"ExportValuesJoined", QUENMARK_EXPORT, {"--from=2026-12-16T08:00", "--out=@/out.csv", "@/none.db"}, 3, "",
               "none.db"},
        Answer{"ExportValuesApart", QUENMARK_EXPORT, {"--from", "2026-12-16 08:00", "--out", "@/out.csv", "@/none.db"}, 3,
               "", "none.db"},
        Answer{"ExportStoreAfterDoubleDash", QUENMARK_EXPORT, {"--out", "@/out.csv", "--", "-none.db"}, 3, "", "-none.db"},
        Answer{"ExportXlsx", QUENMARK_EXPORT, {"--format=xlsx", "--out", "@/out.xlsx", "@/none.db"}, 3, "", "none.db"},
        Answer{"ExportXlsxWithoutOut", QUENMARK_EXPORT, {"--format", "xlsx", "@/none.db"}, ExitUsage, "",
               "--format xlsx needs --out FILE"},
        Answer{"ExportBadDate", QUENMARK_EXPORT, {"--from=yesterday", "@/none.db"}, ExitUsage, "", "Usage: quenmark-export"},
        Answer{"ExportOneDashUnknown", QUENMARK_EXPORT, {"-frobnicate", "@/none.db"}, ExitUsage, "",
               "unknown option -frobnicate"},
        Answer{"SplitVersion", QUENMARK_SPLIT, {"--version"}, 0, Licence, ""},
        Answer{"SplitHelp", QUENMARK_SPLIT, {"-h"}, 0, "  --out FOLDER", ""},
        Answer{"SplitOutJoined", QUENMARK_SPLIT, {"--out=@", "@/press.Log"}, 0, "press.Log", ""},
        Answer{"SplitOutApart", QUENMARK_SPLIT, {"--out", "@", "--", "@/press.Log"}, 0, "press.Log", ""},
        Answer{"SplitSwitchWithValue", QUENMARK_SPLIT, {"--utf8=yes", "@/press.Log"}, ExitUsage, "",
               "--utf8 takes no value"},
        Answer{"SimulatorVersion", QUENMARK_UNIT_SIM, {"--version"}, 0, Licence, ""},
        Answer{"SimulatorHelp", QUENMARK_UNIT_SIM, {"--help"}, 0, "  --link PATH", ""},
        Answer{"SimulatorValuesJoinedAndApart", QUENMARK_UNIT_SIM,
               {"--link=@/unit-line", "--count", "1", "--interval-ms=0", "--drain-ms", "0", "--quiet"}, 0, "sent reports=1",
               ""},
        Answer{"SimulatorValueMissing", QUENMARK_UNIT_SIM, {"--link"}, ExitUsage, "", "--link needs a value"},
        Answer{"PlantVersion", QUENMARK_PLANT, {"--version"}, 0, Licence, ""},
        Answer{"PlantHelp", QUENMARK_PLANT, {"-h"}, 0, "  --settings PATH", ""},
        Answer{"PlantSettingsJoined", QUENMARK_PLANT, {"--settings=@/nohistory.ini"}, 2, "",
               "must name the broker ([MQTT] Host) and where to listen ([Web] Listen)"},
        Answer{"PlantSettingsMissing", QUENMARK_PLANT, {"--settings", "@/none.ini"}, 2, "",
               "cannot read the settings file"}),
    [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });
