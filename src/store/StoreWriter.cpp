#include "store/StoreWriter.h"

#include "store/StoreDatabase.h"

#include <algorithm>

namespace {

constexpr std::int64_t MillisecondsPerDay = 86400000;
constexpr std::int64_t BytesPerMegabyte = 1048576;
// Drops go on for as long as the file fails: told with their count once a
// minute, not once a second.
constexpr std::int64_t DropTellingMs = 60000;

std::string Count(std::int64_t count, const char* thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

StoreWriter::StoreWriter(const StoreSettings& settings, const ReadingStoreOptions& options, StoreInbox& inbox)
    : settings_(settings), options_(options), inbox_(inbox),
      pending_(options.pendingRowLimit, options.pendingEventLimit)
{
}

StoreWriter::~StoreWriter() = default;

void StoreWriter::handle(const InboxBatch& batch)
{
    for (const InboxItem& item : batch.items)
        Add(item);
    untoldReports_ += batch.refusedReports;
    if (batch.tickMs) {
        Flush();
        Trim(*batch.tickMs);
        TellDrops(*batch.tickMs);
    } else if (batch.sync && !failing_) {
        Flush();  // a failing store is retried by the tick only, not at line rate
    }
    pendingRows_ = pending_.rows().size();
}

void StoreWriter::Add(const InboxItem& item)
{
    if (const auto* report = std::get_if<InboxReport>(&item))
        pending_.addReport(report->seq, report->timeMs, report->values, report->status1, report->status2);
    else if (const auto* event = std::get_if<StoreEvent>(&item))
        pending_.addEvent(*event);
    else
        Follow(std::get<InboxPath>(item).path);
}

void StoreWriter::Follow(const std::string& path)
{
    if (path == path_)
        return;
    // What waits belongs to the old file; it goes to the new one only when
    // the old one cannot take it.
    std::string ignored;
    while (db_ && !pending_.empty() && WriteWaiting(ignored)) {
    }
    db_.reset();
    pending_.forgetWritten();
    path_ = path;
}

void StoreWriter::finish()
{
    std::string ignored;
    while (!pending_.empty() && WriteWaiting(ignored)) {
    }
}

void StoreWriter::Flush()
{
    if (path_.empty())
        return;  // no history name yet: the rows wait for one, untold
    do {
        std::string error;
        if (!WriteWaiting(error))
            return Failed(error);
        if (std::exchange(fileRemoved_, false) && !failing_)
            inbox_.tell({EventKind::StoreFailed, "Reading store " + path_ + " was removed; a new one is started"});
        Succeeded();
    } while (!pending_.empty());
}

bool StoreWriter::WriteWaiting(std::string& error)
{
    if (path_.empty()) {
        error = "the history file has no name";  // SQLite would take "" for a temporary file
        return false;
    }
    // A removed folder or a replaced file takes our writes to a file that
    // nobody can see any more; a new file at the path is the store now.
    if (db_ && !db_->stillThere()) {
        db_.reset();
        fileRemoved_ = true;
        error = "the file was removed";
    }
    if (!db_)
        db_ = StoreDatabase::open(path_, error);
    if (!db_)
        return false;
    if (pending_.empty())
        return true;
    const std::size_t rows =
        std::min(pending_.rows().size(), failing_ ? options_.rowsPerRetry : options_.rowsPerTransaction);
    if (!db_->write(pending_.rows(), rows, pending_.events(), error)) {
        db_.reset();  // opened afresh at the retry
        return false;
    }
    pending_.written(rows);
    return true;
}

void StoreWriter::Trim(std::int64_t nowMs)
{
    if (!db_ || failing_)
        return;
    TrimLimits limits;
    limits.olderThanMs = settings_.KeepDays > 0 ? nowMs - settings_.KeepDays * MillisecondsPerDay : 0;
    limits.maxBytes = settings_.MaxMegabytes > 0 ? settings_.MaxMegabytes * BytesPerMegabyte : 0;
    limits.stepRows = options_.trimStepRows;
    std::string error;
    if (db_->trim(limits, error) < 0) {
        db_.reset();
        Failed(error);
    }
}

void StoreWriter::TellDrops(std::int64_t nowMs)
{
    untoldReports_ += pending_.takeDroppedReports();
    untoldEvents_ += pending_.takeDroppedEvents();
    if ((untoldReports_ == 0 && untoldEvents_ == 0) || (dropsToldMs_ && nowMs - *dropsToldMs_ < DropTellingMs))
        return;
    dropsToldMs_ = nowMs;
    const std::string where = " in the reading store " + path_;
    if (untoldReports_ > 0)
        inbox_.tell({EventKind::StoreFailed, Count(std::exchange(untoldReports_, 0), "reading") + " could not be stored" + where});
    if (untoldEvents_ > 0)
        inbox_.tell({EventKind::StoreFailed, Count(std::exchange(untoldEvents_, 0), "event") + " could not be stored" + where});
}

void StoreWriter::Failed(const std::string& error)
{
    if (failing_)
        return;
    failing_ = true;
    inbox_.tell({EventKind::StoreFailed,
                 "Reading store " + path_ + " cannot be written (" + error + "); readings wait in memory"});
}

void StoreWriter::Succeeded()
{
    if (!failing_)
        return;
    failing_ = false;
    inbox_.tell({EventKind::StoreRecovered, "Reading store " + path_ + " written again"});
}
