#include "store/ReadingStore.h"

#include "alarms/AlarmTracker.h"
#include "history/LogRecord.h"
#include "history/TextCodec.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "store/StoreDatabase.h"
#include "store/StoreReader.h"
#include "store/StoreSchema.h"

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::int64_t MillisecondsPerDay = 86400000;
constexpr std::int64_t BytesPerMegabyte = 1048576;

std::string Utf8(std::string_view cp932)
{
    return FromAnsi(cp932).toStdString();
}

}  // namespace

ReadingStore::ReadingStore(MonitorCore& core, const ReadingStoreOptions& options, QObject* parent)
    : QObject(parent), core_(core), settings_(core.settings().Store), options_(options),
      pending_(options.pendingRowLimit, options.pendingEventLimit)
{
    FollowHistoryName();
    // The file's readings keep their numbers, also when the core's mark of
    // numbers was lost.
    if (!path_.empty())
        core_.KeepReadingNumbersAbove(NewestStoredSeq(path_));
    core_.addObserver(*this);
    if (options_.ownTimer) {
        tick_ = new QTimer(this);
        tick_->setInterval(1000);
        connect(tick_, &QTimer::timeout, this, [this] { Tick(core_.NowMilliseconds()); });
        tick_->start();
    }
}

ReadingStore::~ReadingStore()
{
    core_.removeObserver(*this);
    // The core may be finished: whatever goes wrong now is not told. The
    // end may wait for a backlog; reception is over.
    std::string ignored;
    while (!pending_.empty() && WriteWaiting(ignored)) {
    }
}

void ReadingStore::follow(AlarmTracker& alarms)
{
    connect(&alarms, &AlarmTracker::recorded, this, [this](qint64 timeMs, bool alarm, const QString& text) {
        pending_.addEvent({timeMs, alarm ? store_schema::KindAlarm : store_schema::KindStatus, text.toStdString()});
    });
}

void ReadingStore::Tick(std::int64_t nowMs)
{
    FollowHistoryName();
    Flush();
    Trim(nowMs);
}

void ReadingStore::reportDecoded(const Reading& reading, bool)
{
    FollowHistoryName();
    pending_.addReport(reading.seq, reading.timeMilliseconds, reading.values, reading.Status1(), reading.Status2());
    // A failing store is retried by the tick only, not at line rate.
    if (settings_.SyncEachReport && !failing_)
        Flush();
}

// The core writes its system record first and then tells its listeners, so
// the event carries the record's own text.
void ReadingStore::portOpened(int) { AddEventOfLastRecord(store_schema::KindPort); }
void ReadingStore::portOpenFailed(int) { AddEventOfLastRecord(store_schema::KindPort); }
void ReadingStore::portLost(int) { AddEventOfLastRecord(store_schema::KindPort); }
void ReadingStore::portReopened(int) { AddEventOfLastRecord(store_schema::KindPort); }
void ReadingStore::unitSilent(int) { AddEventOfLastRecord(store_schema::KindSilence); }
void ReadingStore::reportsResumed() { AddEventOfLastRecord(store_schema::KindSilence); }

void ReadingStore::recordWritten(int recordType, std::string_view text)
{
    if (recordType == lrRemark)
        AddEvent(store_schema::KindRemark, Utf8(text));
    else if (recordType == lrSystem)
        lastSystemText_ = Utf8(text);
}

void ReadingStore::historyFailed(int error)
{
    AddEvent(store_schema::KindSystem, std::string("History file cannot be written: ") + std::strerror(error));
}

void ReadingStore::historyRecovered()
{
    AddEvent(store_schema::KindSystem, "History file written again");
}

void ReadingStore::problem(const QString& message)
{
    AddEvent(store_schema::KindSystem, message.toStdString());
}

void ReadingStore::AddEvent(const char* kind, std::string text)
{
    pending_.addEvent({core_.NowMilliseconds(), kind, std::move(text)});
}

void ReadingStore::AddEventOfLastRecord(const char* kind)
{
    AddEvent(kind, lastSystemText_);
}

void ReadingStore::FollowHistoryName()
{
    if (core_.LogFileName() == logName_)
        return;
    // What waits belongs to the old file; it goes to the new one only when
    // the old one cannot take it.
    std::string ignored;
    if (db_ && !pending_.empty())
        WriteWaiting(ignored);
    db_.reset();
    pending_.forgetWritten();
    logName_ = core_.LogFileName();
    path_ = logName_.isEmpty() ? std::string() : StorePathFor(logName_.toStdString());
}

void ReadingStore::Flush()
{
    if (path_.empty())
        return;  // no history name yet: the rows wait for one, untold
    std::string error;
    if (!WriteWaiting(error))
        return Failed(error);
    if (std::exchange(fileRemoved_, false) && !failing_)
        core_.ReportProblem(QStringLiteral("Reading store %1 was removed; a new one is started")
                                .arg(QString::fromStdString(path_)));
    Succeeded();
}

bool ReadingStore::WriteWaiting(std::string& error)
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

void ReadingStore::Trim(std::int64_t nowMs)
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

void ReadingStore::Failed(const std::string& error)
{
    if (failing_)
        return;
    failing_ = true;
    core_.ReportProblem(QStringLiteral("Reading store %1 cannot be written (%2); readings wait in memory")
                            .arg(QString::fromStdString(path_), QString::fromStdString(error)));
}

void ReadingStore::Succeeded()
{
    if (!failing_)
        return;
    failing_ = false;
    QString text = QStringLiteral("Reading store %1 written again").arg(QString::fromStdString(path_));
    const std::int64_t reports = pending_.takeDroppedReports();
    const std::int64_t events = pending_.takeDroppedEvents();
    if (reports > 0 || events > 0)
        text += QStringLiteral("; %1 reports and %2 events could not be kept").arg(reports).arg(events);
    core_.ReportProblem(text);
}
