// The grammar every program's command line shares.
#include "cli/CommandOptions.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string read;  // options as "name=value;", then arguments as "[word]"
    std::string error;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The second text says what value the option wants. Left empty, the option is a switch and refuses
// a value ("--quiet takes no value"); otherwise the text ends the message for a missing one, so "a
// folder" gives "--out needs a folder".
const std::vector<KnownOption> Known{{"--quiet", ""}, {"--help", ""}, {"--out", "a folder"}, {"-style", "a value"}};

// Puts a whole reading into one string that a row can state as a literal: the words --out, /tmp/x,
// a become "--out=/tmp/x;[a]". Options are written first, so how options and arguments were mixed
// does not show.
std::string Flatten(const CommandWords& words)
{
    std::string read;
    for (const GivenOption& option : words.options)
        read += option.name + "=" + option.value + ";";
    for (const std::string& argument : words.arguments)
        read += "[" + argument + "]";
    return read;
}

class CommandOptionsCases : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(CommandOptionsCases, AreReadTheSameWayByEveryProgram)
{
    const Case& c = GetParam();
    const CommandWords words = ReadCommandWords(c.words, Known);
    EXPECT_EQ(words.error, c.error);
    EXPECT_EQ(Flatten(words), c.read);
}

// Refused rows expect an empty reading beside the error: after "--outt" the word "x" is not handed
// on as an argument. A joined value starts after the first equals sign, so "--out=/tmp/x=y" keeps
// "/tmp/x=y".
INSTANTIATE_TEST_SUITE_P(
    Grammar, CommandOptionsCases,
    ::testing::Values(Case{"ValueApart", {"--out", "/tmp/x", "a"}, "--out=/tmp/x;[a]", ""},
                      Case{"ValueJoined", {"--out=/tmp/x=y"}, "--out=/tmp/x=y;", ""},
                      Case{"ValueMayBeginWithADash", {"--out", "-x"}, "--out=-x;", ""},
                      Case{"ShortHelp", {"-h"}, "--help=;", ""},
                      Case{"SingleDashName", {"-style", "fusion"}, "-style=fusion;", ""},
                      Case{"LoneDashIsAnArgument", {"-"}, "[-]", ""},
                      Case{"DoubleDashEndsOptions", {"--quiet", "--", "--out", "-V"}, "--quiet=;[--out][-V]", ""},
                      Case{"UnknownShort", {"-V"}, "", "unknown option -V"},
                      Case{"UnknownLong", {"--outt", "x"}, "", "unknown option --outt"},
                      Case{"UnknownWithValue", {"--frob=1"}, "", "unknown option --frob=1"},
                      Case{"SwitchWithValue", {"--quiet=yes"}, "", "--quiet takes no value"},
                      Case{"ValueMissing", {"--out"}, "", "--out needs a folder"},
                      Case{"ValueEmpty", {"--out="}, "", "--out needs a folder"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
