#pragma once
// One export from the reading store to CSV or xlsx, row by row from the database to
// the output through a large buffer. Used by quenmark-export and by the
// dashboard's export (on a worker thread with a reader of its own).
#include "export/ExportOptions.h"

#include <cstdint>
#include <functional>
#include <string>

enum class ExportStatus { Done, BadStore, BadOutput, Cancelled };

struct ExportResult {
    ExportStatus status = ExportStatus::Done;
    std::int64_t rows = 0;
    std::string error;  // for the user, when not Done
};

// Told the rows written so far every `ProgressEvery` rows and at the end;
// returns false to cancel.
using ExportProgress = std::function<bool(std::int64_t rows)>;
constexpr std::int64_t ProgressEvery = 16384;

// Writes to options.outPath, or to `fd` (standard output) when it is empty;
// an xlsx file only to options.outPath (XlsxExport.h).
ExportResult RunExport(const ExportOptions& options, const ExportProgress& progress = {}, int fd = 1);
