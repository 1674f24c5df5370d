/*
 * Runs one export from start to end and reports how it went. An xlsx request is handed on at once;
 * for CSV the store is opened first, then the output, and ReadRows sends the header and the rows
 * through a CsvOutput. After each row RowPump decides whether reading goes on. The output file is
 * committed last, when the rows are flushed and neither a cancel nor a read error has come up.
 */
#include "export/Exporter.h"

#include "export/CsvOutput.h"
#include "export/ExportFile.h"
#include "export/ExportRows.h"
#include "export/XlsxExport.h"
#include "store/StoreReader.h"

#include <optional>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

ExportResult Failed(ExportStatus status, std::string error, std::int64_t rows = 0)
{
    return {status, rows, std::move(error)};
}

// Rows from the reader into `out`, with progress and cancelling; the reader
// stops when the visitor returns false.
class RowPump {
public:
    // Keeps references to both, so the output and the progress function must outlive the pump.
    RowPump(CsvOutput& out, const ExportProgress& progress) : out_(out), progress_(progress) {}

    // After each row: false stops the reading.
    bool counted()
    {
        ++rows_;
        if (out_.failed())
            return false;
        // With 40000 rows progress is called at 16384 and 32768, and RunExport adds the call with
        // 40000 at the end. An empty progress function means that nothing can cancel.
        if (progress_ && rows_ % ProgressEvery == 0 && !progress_(rows_))
            cancelled_ = true;
        return !cancelled_;
    }
    std::int64_t rows() const { return rows_; }
    bool cancelled() const { return cancelled_; }

private:
    CsvOutput& out_;
    const ExportProgress& progress_;
    std::int64_t rows_ = 0;
    bool cancelled_ = false;
};

bool ReadRows(StoreReader& reader, const ExportOptions& options, CsvOutput& out, RowPump& pump)
{
    if (options.content == ExportContent::Events) {
        WriteEventHeader(out, options.encoding);
        EventCsvRows rows(out, options.encoding);
        return reader.forEachEvent(options.fromMs, options.toMs, [&](const StoredEvent& event) {
            rows.write(event);
            return pump.counted();
        });
    }
    WriteReadingHeader(out, options.encoding);
    ReadingRows rows(out);
    return reader.forEachReading(options.fromMs, options.toMs, [&](const StoredReading& reading) {
        rows.write(reading);
        return pump.counted();
    });
}

}  // namespace

ExportResult RunExport(const ExportOptions& options, const ExportProgress& progress, int fd)
{
    if (options.format == ExportFormat::Xlsx)
        return RunXlsxExport(options, progress);
    std::string error;
    std::optional<StoreReader> reader = StoreReader::open(options.storePath, error);
    if (!reader)
        return Failed(ExportStatus::BadStore, "cannot read the store " + error);
    ExportFile file;
    if (!options.outPath.empty()) {
        if (!file.open(options.outPath, error))
            return Failed(ExportStatus::BadOutput, error);
        // A named output takes the place of the descriptor the caller passed.
        fd = file.fd();
    }
    CsvOutput out(fd);
    if (options.encoding == ExportEncoding::Utf8)
        out.prefix(ByteOrderMark);
    RowPump pump(out, progress);
    const bool read = ReadRows(*reader, options, out, pump);
    const std::string where = options.outPath.empty() ? std::string("standard output") : options.outPath;
    // Asked before the other outcomes: a failed write also makes counted() stop the reading, and
    // that must be reported as an output error and not as one of the store.
    if (!out.flush())
        return Failed(ExportStatus::BadOutput, "cannot write " + where + ": " + out.error(), pump.rows());
    // Before the check of `read`, so that a stop asked for by progress counts as Cancelled
    // whatever the reader returned.
    if (pump.cancelled())
        return Failed(ExportStatus::Cancelled, "cancelled", pump.rows());
    if (!read)
        return Failed(ExportStatus::BadStore, "cannot read the store " + options.storePath + ": " + reader->error(),
                      pump.rows());
    if (!options.outPath.empty() && !file.commit(error))
        return Failed(ExportStatus::BadOutput, error, pump.rows());
    // The answer is ignored, since the export is already complete.
    if (progress)
        progress(pump.rows());
    return {ExportStatus::Done, pump.rows(), {}};
}
