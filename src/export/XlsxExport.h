#pragma once
// The export as one spreadsheet file (Office Open XML, written by
// libxlsxwriter): the readings on one sheet and the events on another, date
// and time as date cells with milliseconds, values and status bytes as
// numbers, units in the header. Rows go to the file as they are read
// (libxlsxwriter's constant-memory mode), so a month of readings never sits
// in memory. A sheet holds at most 1,048,576 rows: the rows then go on on a
// next sheet ("Readings 2") under the same header.
#include "export/Exporter.h"

constexpr std::int64_t SheetRowLimit = 1048576;

// Writes options.outPath, replaced only when the file is complete.
// `rowsPerSheet` (the header included) is the limit but in tests.
ExportResult RunXlsxExport(const ExportOptions& options, const ExportProgress& progress = {},
                           std::int64_t rowsPerSheet = SheetRowLimit);
