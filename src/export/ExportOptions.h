#pragma once
// What quenmark-export is asked to do, from its command line.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ExportEncoding { Utf8, Cp932 };
enum class ExportContent { Readings, Events };
enum class ExportFormat { Csv, Xlsx };

struct ExportOptions {
    std::string storePath;
    // Rows with fromMs <= time < toMs (milliseconds since the epoch).
    std::int64_t fromMs = std::numeric_limits<std::int64_t>::min();
    std::int64_t toMs = std::numeric_limits<std::int64_t>::max();
    ExportEncoding encoding = ExportEncoding::Utf8;
    ExportContent content = ExportContent::Readings;  // CSV: one or the other; xlsx has both
    ExportFormat format = ExportFormat::Csv;
    std::string outPath;  // empty: standard output
    // Lines for a terminal as the store grows (StoreFollow.h), from fromMs
    // on; the other choices do not apply.
    bool follow = false;
};

// Local time "2026-12-16 08:00", with seconds "08:00:05", or with a "T"
// instead of the blank; nothing for any other text or a date or time that
// does not exist (31 February, the hour skipped when clocks go forward).
std::optional<std::int64_t> ParseLocalDateTime(std::string_view text);

struct ParsedExportArguments {
    ExportOptions options;
    bool help = false;
    bool version = false;
    std::string error;  // for the user; empty when the arguments are good
};

// The arguments after the program's name.
ParsedExportArguments ParseExportArguments(const std::vector<std::string>& arguments);

// Its first line, with the line feed.
std::string ExportUsageLine();
std::string ExportHelpText();
