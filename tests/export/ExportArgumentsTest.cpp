// quenmark-export's command line and its local dates and times.
#include "export/ExportOptions.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// A QDateTime made from a date and a time alone is in local time, so the expected values follow
// the time zone of the machine, as the parser's must.
std::int64_t LocalMs(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

// `name` becomes the end of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct DateCase {
    const char* name;
    const char* text;
    bool valid;
};

class LocalDateTimeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(LocalDateTimeTest, IsReadOrRefused)
{
    // Only whether the text is accepted is checked here; the resulting moment is compared in the
    // separate test of local times.
    const std::optional<std::int64_t> ms = ParseLocalDateTime(GetParam().text);
    EXPECT_EQ(ms.has_value(), GetParam().valid) << GetParam().text;
}

// Several refusals sit just past a limit: hour 24, second 60, month 13, 31 April, and 29 February
// in 2026, where 2028 has that day. The others break the fixed shape, such as an hour of one digit
// or a trailing Z.
INSTANTIATE_TEST_SUITE_P(
    Texts, LocalDateTimeTest,
    ::testing::Values(DateCase{"Minutes", "2026-12-16 08:00", true}, DateCase{"Seconds", "2026-12-16 08:00:59", true},
                      DateCase{"TSeparator", "2026-12-16T08:00:05", true},
                      DateCase{"LeapDay", "2028-02-29 00:00", true},
                      DateCase{"NoLeapDay", "2026-02-29 00:00", false},
                      DateCase{"ThirtyFirstOfApril", "2026-04-31 12:00", false},
                      DateCase{"Month13", "2026-13-01 00:00", false},
                      DateCase{"Hour24", "2026-12-16 24:00", false},
                      DateCase{"Second60", "2026-12-16 08:00:60", false},
                      DateCase{"OneDigitHour", "2026-12-16 8:00", false},
                      DateCase{"Slashes", "2026/12/16 08:00", false},
                      DateCase{"DateOnly", "2026-12-16", false},
                      DateCase{"TrailingText", "2026-12-16 08:00:00Z", false},
                      DateCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

TEST(ExportArguments, TimesAreLocalAndBothSeparatorsMeanTheSame)
{
    EXPECT_EQ(ParseLocalDateTime("2026-12-16 08:00"), LocalMs(2026, 12, 16, 8, 0, 0));
    EXPECT_EQ(ParseLocalDateTime("2026-12-16T08:00:05"), LocalMs(2026, 12, 16, 8, 0, 5));
}

TEST(ExportArguments, EveryOptionIsTaken)
{
    // The two times use different separators on purpose, and the store is the one argument without
    // an option in front of it.
    const ParsedExportArguments parsed = ParseExportArguments(
        {"--from", "2026-12-16 08:00", "--to", "2026-12-16T09:00", "--encoding", "cp932", "--events", "--out", "x.csv",
         "store.db"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.fromMs, LocalMs(2026, 12, 16, 8, 0, 0));
    EXPECT_EQ(parsed.options.toMs, LocalMs(2026, 12, 16, 9, 0, 0));
    EXPECT_EQ(parsed.options.encoding, ExportEncoding::Cp932);
    EXPECT_EQ(parsed.options.content, ExportContent::Events);
    EXPECT_EQ(parsed.options.outPath, "x.csv");
    EXPECT_EQ(parsed.options.storePath, "store.db");

    // With a store alone the range is open at both ends.
    const ParsedExportArguments defaults = ParseExportArguments({"store.db"});
    EXPECT_EQ(defaults.options.encoding, ExportEncoding::Utf8);
    EXPECT_EQ(defaults.options.content, ExportContent::Readings);
    EXPECT_EQ(defaults.options.outPath, "");
    // A start below zero keeps a row stored at time 0 in the export.
    EXPECT_LT(defaults.options.fromMs, 0);
    // The end is excluded, so the largest value is what leaves the range practically without an
    // upper limit.
    EXPECT_EQ(defaults.options.toMs, std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(defaults.options.follow);

    // --from is the one range option that may go with --follow; the cases below show others being
    // refused.
    const ParsedExportArguments follow = ParseExportArguments({"--follow", "--from", "2026-12-16 08:00", "s.db"});
    ASSERT_EQ(follow.error, "");
    EXPECT_TRUE(follow.options.follow);
    EXPECT_EQ(follow.options.fromMs, LocalMs(2026, 12, 16, 8, 0, 0));
}

TEST(ExportArguments, MistakesAreNamed)
{
    // Pairs the arguments with a part of the message they must cause, mostly the very word that
    // was wrong. Equal --from and --to count as a mistake because the range would be empty, and a
    // lone --to has no value after it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, "no store"},
        {{"--from", "yesterday", "s.db"}, "yesterday"},
        {{"--to"}, "--to needs a value"},
        {{"--encoding", "latin1", "s.db"}, "latin1"},
        {{"--frobnicate", "s.db"}, "--frobnicate"},
        {{"a.db", "b.db"}, "only one store"},
        {{"--from", "2026-12-16 09:00", "--to", "2026-12-16 09:00", "s.db"}, "before"},
        {{"--follow", "--events", "s.db"}, "--follow writes lines for a terminal and takes only --from, not --events"},
        {{"--follow", "--out", "x.csv", "s.db"}, "not --out"},
        {{"--follow"}, "no store"},
    };
    for (const auto& [arguments, expected] : cases) {
        const std::string error = ParseExportArguments(arguments).error;
        EXPECT_NE(error.find(expected), std::string::npos) << "\"" << error << "\" lacks \"" << expected << "\"";
    }
    // Help is recognised after the store name too, not just as the first argument.
    EXPECT_TRUE(ParseExportArguments({"s.db", "--help"}).help);
}

}  // namespace
