#pragma once
// The record side of the history: a text becomes a stamped record line and
// goes to the history file named by the chosen log file name.
#include "history/HistoryFile.h"
#include "history/LogRecord.h"

#include <QString>
#include <string>
#include <string_view>

class WallClock;

class HistoryWriter {
public:
    // `monotonic` paces the retries of records that wait after an I/O error.
    HistoryWriter(WallClock& clock, HistoryFile::Clock monotonic)
        : clock_(clock), file_(HistoryFile::DefaultPendingLimit, std::move(monotonic))
    {
    }

    // The chosen name ("press.log"); records go to its ".Log" sibling.
    void setFileName(const QString& name);
    const QString& fileName() const { return fileName_; }
    void setSizeCheck(bool on) { sizeCheck_ = on; }
    void setKeepOpen(bool on) { keepOpen_ = on; }

    // Returns 0 or the errno of the failed write; the record then waits.
    int Write(int recordType, int code, std::string_view text);
    // See HistoryFile: records of one notification go together.
    void Hold() { file_.Hold(); }
    int Release() { return file_.Release(); }
    void Close() { file_.Close(); }
    // For the one-second timer: waiting records written when a retry is due.
    int RetryPending() { return file_.RetryPending(); }
    // Records dropped from a full queue, told once the queue is written out.
    std::size_t TakeDropsToReport() { return file_.TakeDropsToReport(); }
    bool Waiting() const { return file_.PendingCount() > 0; }
    const HistoryFile& file() const { return file_; }

private:
    const LocalTime& Stamp();

    WallClock& clock_;
    std::int64_t stampedSecond_ = -1;
    LocalTime stamp_{};
    HistoryFile file_;
    QString fileName_;
    std::string baseName_;  // worked out once per name: every record needs it
    std::string line_;      // kept, so that a record costs no allocation
    bool sizeCheck_ = true;
    bool keepOpen_ = false;
};
