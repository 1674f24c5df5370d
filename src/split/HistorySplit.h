#pragma once
// Separates one history file into files of one record kind each, written
// next to it (or into a chosen folder) as "<file name>.<kind>.<csv|txt>":
// press.Log gives press.Log.data.csv, press.Log.events.txt and so on.
// System events, remarks and dumps keep their record lines; CSV data and raw
// byte records become CSV rows with the date and time first, under a header
// line. Lines that are no record, and received records whose text is not
// what their writer makes, go unchanged to the "broken" file, so nothing is
// lost. Only kinds that occur get a file; each is replaced as a whole once
// the input has been read through.
#include "split/SplitKind.h"

#include <QString>
#include <array>
#include <cstddef>
#include <vector>

struct SplitOptions {
    QString outFolder;  // empty: the input's own folder
    bool utf8 = false;  // code page 932 texts converted to UTF-8
};

struct SplitOutput {
    SplitKind kind;
    QString path;
    std::size_t records;  // rows or record lines, continuation lines not counted
};

struct SplitResult {
    QString input;
    QString error;  // empty when every file could be read and written
    std::size_t lines = 0;
    std::array<std::size_t, AllSplitKinds.size()> records{};
    std::vector<SplitOutput> outputs;

    std::size_t count(SplitKind kind) const { return records[static_cast<std::size_t>(kind)]; }
};

SplitResult SplitHistoryFile(const QString& input, const SplitOptions& options);

// What was written, for the operator: one line per output and the number of
// broken lines, or the error.
QString DescribeSplit(const SplitResult& result);
