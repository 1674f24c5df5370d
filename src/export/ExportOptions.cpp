/*
 * Turns the words of a command line into the options of an export or into one error text, and
 * holds the usage and help texts. ParseExportArguments() reads the options in the order given and
 * afterwards checks what they mean together. Dates pass through ParseLocalDateTime(), which checks
 * the shape, then the ranges, and lets mktime judge whether such a local time exists. A caller
 * looks at help and version first, then at error, and uses the options only when none of them is
 * set.
 */
#include "export/ExportOptions.h"

#include "cli/CommandOptions.h"

#include <ctime>

namespace {

// Digits at `at`, exactly `width` of them.
std::optional<int> Number(std::string_view text, std::size_t at, std::size_t width)
{
    // Tested before substr(), which would cut a short text off quietly and let fewer digits pass.
    if (at + width > text.size())
        return std::nullopt;
    // Only 0 to 9 are taken, so signs and blanks are refused; "08" gives 0, then 0 * 10 + 8 = 8.
    int value = 0;
    for (char c : text.substr(at, width)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Needs a text of 16 or 19 characters, which the caller tests first: index 13 is read unchecked,
// index 16 only in the longer form.
bool Separated(std::string_view text)
{
    return text[4] == '-' && text[7] == '-' && (text[10] == ' ' || text[10] == 'T') && text[13] == ':'
           && (text.size() == 16 || text[16] == ':');
}

std::optional<std::int64_t> LocalMilliseconds(std::tm fields)
{
    // mktime writes the corrected date into its argument, so it gets a copy and `fields` stays as
    // typed for the comparison: 31 April comes back as 1 May, the months differ and the date is
    // refused.
    std::tm normalised = fields;
    // A negative value lets mktime find out itself whether summer time holds at that moment;
    // nought would shift summer dates by an hour.
    normalised.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&normalised);
    // mktime moves 31 February into March and a skipped hour onwards.
    if (seconds == static_cast<std::time_t>(-1) || normalised.tm_year != fields.tm_year
        || normalised.tm_mon != fields.tm_mon || normalised.tm_mday != fields.tm_mday
        || normalised.tm_hour != fields.tm_hour || normalised.tm_min != fields.tm_min
        || normalised.tm_sec != fields.tm_sec)
        return std::nullopt;
    return static_cast<std::int64_t>(seconds) * 1000;
}

// Shared by the usage line and the help text, so that both show the same forms of the command.
constexpr const char* Usage =
    "Usage: quenmark-export [--from TIME] [--to TIME] [--format csv|xlsx] [--encoding utf8|cp932] [--events]\n"
    "                       [--out FILE] STORE.db\n"
    "       quenmark-export --follow [--from TIME] STORE.db\n";

}  // namespace

// Gives milliseconds since the epoch for a local time with or without seconds, or nothing when the
// text is not exactly of that form.
std::optional<std::int64_t> ParseLocalDateTime(std::string_view text)
{
    if ((text.size() != 16 && text.size() != 19) || !Separated(text))
        return std::nullopt;
    const auto year = Number(text, 0, 4), month = Number(text, 5, 2), day = Number(text, 8, 2);
    const auto hour = Number(text, 11, 2), minute = Number(text, 14, 2);
    // The short form means the full minute: "08:00" is read as 08:00:00.
    const auto second = text.size() == 19 ? Number(text, 17, 2) : std::optional<int>(0);
    // The day has only its lower bound here, because the upper one depends on month and year;
    // LocalMilliseconds() finds a day too many.
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *hour > 23
        || *minute > 59 || *second > 59 || *day < 1)
        return std::nullopt;
    std::tm fields{};
    // tm counts years from 1900 and months from 0: December 2026 becomes 126 and 11.
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    return LocalMilliseconds(fields);
}

ParsedExportArguments ParseExportArguments(const std::vector<std::string>& arguments)
{
    ParsedExportArguments parsed;
    ExportOptions& options = parsed.options;
    // Returns the result as filled so far together with the error, so the options beside an error
    // may be half read.
    const auto fail = [&parsed](const std::string& error) {
        parsed.error = error;
        return parsed;
    };
    const CommandWords words = ReadCommandWords(arguments, {{"--help", ""},
                                                            {"--version", ""},
                                                            {"--events", ""},
                                                            {"--follow", ""},
                                                            {"--from", "a value"},
                                                            {"--to", "a value"},
                                                            {"--encoding", "a value"},
                                                            {"--format", "a value"},
                                                            {"--out", "a value"}});
    if (!words.error.empty())
        return fail(words.error);
    std::string choseMore;  // an option other than --from, which --follow takes alone
    // Options take effect in turn: a repeated one overrides the earlier, and --help or --version
    // ends the reading at once. A bad date before --help is therefore still an error, one after it
    // is not looked at.
    for (const GivenOption& option : words.options) {
        if (option.name == "--help") {
            parsed.help = true;
            return parsed;
        }
        if (option.name == "--version") {
            parsed.version = true;
            return parsed;
        }
        // Keeps the last such option, which the error text then names.
        if (option.name != "--from" && option.name != "--follow")
            choseMore = option.name;
        if (option.name == "--events") {
            options.content = ExportContent::Events;
        } else if (option.name == "--follow") {
            options.follow = true;
        } else if (option.name == "--from" || option.name == "--to") {
            const std::optional<std::int64_t> ms = ParseLocalDateTime(option.value);
            if (!ms)
                return fail(option.name + ": \"" + option.value + "\" is no local date and time like \"2026-12-16 08:00\" or \"2026-12-16T08:00:05\"");
            (option.name == "--from" ? options.fromMs : options.toMs) = *ms;
        } else if (option.name == "--format") {
            if (option.value != "csv" && option.value != "xlsx")
                return fail("--format: \"" + option.value + "\" is neither csv nor xlsx");
            // Only two values get past the check above, so anything but csv is xlsx here; a third
            // format needs both lines changed.
            options.format = option.value == "csv" ? ExportFormat::Csv : ExportFormat::Xlsx;
        } else if (option.name == "--encoding") {
            if (option.value != "utf8" && option.value != "cp932")
                return fail("--encoding: \"" + option.value + "\" is neither utf8 nor cp932");
            options.encoding = option.value == "utf8" ? ExportEncoding::Utf8 : ExportEncoding::Cp932;
        } else {
            options.outPath = option.value;
        }
    }
    // The checks from here on wait until all options are read, so that their order on the command
    // line does not matter: --out may come before or after --format.
    if (words.arguments.empty())
        return fail("no store named");
    if (words.arguments.size() > 1)
        return fail("only one store can be exported at a time");
    options.storePath = words.arguments.front();
    if (options.follow && !choseMore.empty())
        return fail("--follow writes lines for a terminal and takes only --from, not " + choseMore);
    // The CSV form may go to standard output, the spreadsheet only into a named file.
    if (options.format == ExportFormat::Xlsx && options.outPath.empty())
        return fail("--format xlsx needs --out FILE");
    if (options.format == ExportFormat::Xlsx && options.content == ExportContent::Events)
        return fail("--events: an xlsx file has the events on a sheet of their own");
    // The end is not part of the range, so equal times would select nothing and are refused too.
    // The check also runs when only one of them was given, against the other's default.
    if (options.fromMs >= options.toMs)
        return fail("--from must come before --to");
    return parsed;
}

std::string ExportUsageLine()
{
    return Usage;
}

// Usage is made a string first because two character pointers cannot be added; the literals after
// it are joined into one by the compiler. Exit statuses 3 and 4 in the text are the constants in
// ExportMain.cpp and have to change with them.
std::string ExportHelpText()
{
    return std::string(Usage) +
           "Writes the readings (or the events) of a Quenmark reading store as CSV (RFC 4180, CR LF),\n"
           "or both as one spreadsheet file.\n"
           "\n"
           "  --from TIME       first reading to write, local time \"2026-12-16 08:00\", seconds\n"
           "                    optional, \"T\" instead of the blank accepted; default: the first\n"
           "  --to TIME         readings before this time (it is not included); default: the last\n"
           "  --format F        csv (default) or xlsx: a Readings and an Events sheet, date-time\n"
           "                    cells with milliseconds, numbers as numbers (needs --out); a full\n"
           "                    sheet (1,048,576 rows) goes on on \"Readings 2\" and so on\n"
           "  --encoding E      utf8 (default, begins with a byte-order mark) or cp932\n"
           "  --events          the events (date time, kind, text) instead of the readings\n"
           "  --out FILE        writes FILE (replaced only when the export is complete);\n"
           "                    default: standard output\n"
           "  --follow          follows the store as the program writes it, until stopped: each\n"
           "                    new event on a line, the newest reading once a second with its\n"
           "                    values named and their units; from --from on (default: now)\n"
           "  --version         the version and the licence\n"
           "  -h, --help        this text\n"
           "\n"
           "Readings: one row per stored row. Columns: date and time of arrival, local time with\n"
           "milliseconds (\"2026-12-16 08:00:01.234\"); the seven values with their units (empty\n"
           "where the report's field was unreadable); status bytes 1 and 2 as decimal numbers\n"
           "(0-255); the names of the lit alarm lamps, separated by \"; \"; Repeats: how many\n"
           "further equal reports were folded into the row (0: none); Last time: the arrival of\n"
           "the last of them (empty when Repeats is 0). Folded rows are not written out again.\n"
           "\n"
           "Exit status: 0 done, 64 bad arguments or dates, 3 the store cannot be opened or read,\n"
           "4 the output cannot be written.\n";
}
