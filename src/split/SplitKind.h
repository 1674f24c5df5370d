#pragma once
// The kinds of history records, each going to an output file of its own.
#include "split/HistoryLine.h"

#include <array>
#include <string>
#include <string_view>

enum class SplitKind { Events, Remarks, Data, Raw, Dumps, Broken };
constexpr std::array<SplitKind, 6> AllSplitKinds{SplitKind::Events, SplitKind::Remarks, SplitKind::Data,
                                                 SplitKind::Raw,    SplitKind::Dumps,   SplitKind::Broken};

// The output a record goes to. Dumps are system records told apart by their
// title, header and row lines; CSV data and raw byte records are received
// records whose text has the shape their writers give it (otherwise they are
// broken). Operator, plain and text-only records, which nothing writes
// today, go with the system events, and so does a received record that
// carries continuation lines, which have no place in a row of numbers.
SplitKind KindOf(const HistoryRecord& record);

// Part of the output file name: "events", "remarks", "data", "raw", "dumps",
// "broken".
std::string_view KindName(SplitKind kind);
// The CSV kinds are written as rows with the date and time first.
bool IsCsvKind(SplitKind kind);
// The first line of a CSV output, with its column names.
std::string_view CsvHeader(SplitKind kind);
// The row for a record of a CSV kind: stamp, then the record's fields.
std::string CsvRow(const HistoryRecord& record);

bool IsDumpText(std::string_view text);
