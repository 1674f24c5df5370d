#include "store/ReadingStore.h"

#include "alarms/AlarmTracker.h"
#include "history/LogRecord.h"
#include "history/TextCodec.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "store/StoreReader.h"
#include "store/StoreSchema.h"

#include <QTimer>
#include <cstring>
#include <utility>

namespace {

std::string Utf8(std::string_view cp932)
{
    return FromAnsi(cp932).toStdString();
}

}  // namespace

ReadingStore::ReadingStore(MonitorCore& core, const ReadingStoreOptions& options, QObject* parent)
    : QObject(parent), core_(core), settings_(core.settings().Store), options_(options),
      inbox_(options.inboxReportLimit), writer_(settings_, options_, inbox_)
{
    FollowHistoryName();
    // The file's readings keep their numbers, also when the core's mark of
    // numbers was lost.
    if (!path_.empty())
        core_.KeepReadingNumbersAbove(NewestStoredSeq(path_));
    core_.addObserver(*this);
    if (options_.ownTimer) {
        thread_ = std::thread([this] {
            for (;;) {
                const InboxBatch batch = inbox_.take(true);
                writer_.handle(batch);
                if (batch.stop)
                    return;
            }
        });
        tick_ = new QTimer(this);
        tick_->setInterval(1000);
        connect(tick_, &QTimer::timeout, this, [this] { Tick(core_.NowMilliseconds()); });
        tick_->start();
    }
}

ReadingStore::~ReadingStore()
{
    core_.removeObserver(*this);
    if (thread_.joinable()) {
        inbox_.requestStop();
        thread_.join();
    }
    // The core may be finished: whatever goes wrong now is not told. The
    // end may wait for a backlog; reception is over.
    writer_.handle(inbox_.take(false));
    writer_.finish();
}

void ReadingStore::follow(AlarmTracker& alarms)
{
    connect(&alarms, &AlarmTracker::recorded, this, [this](qint64 timeMs, bool alarm, const QString& text) {
        inbox_.add(StoreEvent{timeMs, alarm ? store_schema::KindAlarm : store_schema::KindStatus, text.toStdString()});
    });
}

void ReadingStore::Tick(std::int64_t nowMs)
{
    FollowHistoryName();
    inbox_.requestTick(nowMs);
    WriteHere();
    TellNotices();
}

void ReadingStore::reportDecoded(const Reading& reading, bool)
{
    FollowHistoryName();
    inbox_.add(InboxReport{reading.seq, reading.timeMilliseconds, reading.values, reading.Status1(), reading.Status2()});
    if (!settings_.SyncEachReport)
        return;
    inbox_.requestSync();
    WriteHere();
}

void ReadingStore::WriteHere()
{
    if (!thread_.joinable())
        writer_.handle(inbox_.take(false));
}

void ReadingStore::TellNotices()
{
    for (const std::string& notice : inbox_.takeNotices())
        core_.ReportProblem(EventKind::StoreFailed, QString::fromStdString(notice));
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
    inbox_.add(StoreEvent{core_.NowMilliseconds(), kind, std::move(text)});
}

void ReadingStore::AddEventOfLastRecord(const char* kind)
{
    AddEvent(kind, lastSystemText_);
}

void ReadingStore::FollowHistoryName()
{
    if (core_.LogFileName() == logName_)
        return;
    logName_ = core_.LogFileName();
    path_ = logName_.isEmpty() ? std::string() : StorePathFor(logName_.toStdString());
    inbox_.add(InboxPath{path_});
}
