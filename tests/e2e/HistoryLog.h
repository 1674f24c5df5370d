#pragma once

#include "HistoryRecord.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The history file read back: every CR LF line as a record, and the
// communication dumps turned back into the bytes they show.
class HistoryLog {
public:
    // One dump: its title and the records from the title to its last row.
    struct Dump {
        std::string title;
        std::string bytes;
        std::size_t first = 0;
        std::size_t last = 0;
    };

    // Reads the files in the order given (the rotated one first); a file
    // that does not exist adds nothing.
    static HistoryLog read(const std::vector<std::filesystem::path>& files);

    const std::vector<HistoryRecord>& records() const { return records_; }
    // Lines without the record layout, or without their CR LF.
    const std::vector<std::string>& badLines() const { return badLines_; }

    long long count(int type, int code) const;
    long long countSystem(std::string_view text) const;
    std::vector<std::string> texts(int type, int code) const;
    // Every dump in the file, in order. A dump whose rows do not follow each
    // other by address ends at the first wrong row.
    std::vector<Dump> dumps() const;
    // The bytes of each dump under this title, in order.
    std::vector<std::string> dumps(std::string_view title) const;
    static bool isDumpTitle(std::string_view text);

    static constexpr std::string_view DumpHeader = "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F";

private:
    void addText(std::string_view text);
    Dump dumpAt(std::size_t first) const;

    std::vector<HistoryRecord> records_;
    std::vector<std::string> badLines_;
};
