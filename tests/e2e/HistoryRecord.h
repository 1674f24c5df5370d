#pragma once

#include <optional>
#include <string>
#include <string_view>

// One line of the history file: type, code, continuation count, time stamp
// and text, split at the first four commas (a text may hold commas).
struct HistoryRecord {
    static constexpr int Received = 0;
    static constexpr int System = 2;
    static constexpr int CsvCode = 0;
    static constexpr int RawBytesCode = 2;

    int type = 0;
    int code = 0;
    int continuation = 0;
    std::string stamp;
    std::string text;

    // A line without its CR LF; nothing if it does not have the fixed layout.
    static std::optional<HistoryRecord> parse(std::string_view line);

    bool is(int wantedType, int wantedCode) const { return type == wantedType && code == wantedCode; }
    bool isSystem(std::string_view wantedText) const { return type == System && text == wantedText; }
};
