/*
 * Links the monitor core to the store's writer through an inbox. Observer calls queue reports,
 * events and the file's path; the writer handles them in batches, on its own thread with
 * `ownTimer`, otherwise on the caller's thread through WriteHere. Notices go the other way and
 * reach the core in Tick.
 */
#include "store/ReadingStore.h"

#include "monitor/Event.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "store/StoreReader.h"

#include <QTimer>
#include <utility>

ReadingStore::ReadingStore(MonitorCore& core, const ReadingStoreOptions& options, QObject* parent)
    : QObject(parent), core_(core), settings_(core.settings().Store), options_(options),
      inbox_(options.inboxReportLimit), writer_(settings_, options_, inbox_)
{
    // Sets path_ for the lookup below and queues the path ahead of the first report.
    FollowHistoryName();
    // The file's readings and events keep their numbers, also when the
    // core's marks of numbers were lost.
    if (!path_.empty()) {
        const StoredNumbers newest = NewestStoredNumbers(path_);
        core_.KeepReadingNumbersAbove(newest.reading);
        core_.KeepEventNumbersAbove(newest.event);
    }
    // Observing starts only after the numbers are raised, so that no report arrives under a number
    // the file already uses.
    core_.addObserver(*this);
    if (options_.ownTimer) {
        thread_ = std::thread([this] {
            for (;;) {
                const InboxBatch batch = inbox_.take(true);
                writer_.handle(batch);
                // Checked after handling, so that what came in the same batch as the stop still
                // reaches the writer.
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
    // The order matters: first nothing new comes in, then the thread ends, and only after the join
    // may this thread use writer_.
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

void ReadingStore::Tick(std::int64_t nowMs)
{
    FollowHistoryName();
    inbox_.requestTick(nowMs);
    WriteHere();
    TellNotices();
}

void ReadingStore::reportDecoded(const Reading& reading, bool)
{
    // A changed name is queued before the report, which therefore follows the new path in the
    // inbox.
    FollowHistoryName();
    inbox_.add(InboxReport{reading.seq, reading.timeMilliseconds, reading.values, reading.Status1(), reading.Status2()});
    if (!settings_.SyncEachReport)
        return;
    inbox_.requestSync();
    WriteHere();
}

void ReadingStore::WriteHere()
{
    // While the thread runs the writer belongs to it; handling a batch here as well would put two
    // threads into it.
    if (!thread_.joinable())
        writer_.handle(inbox_.take(false));
}

void ReadingStore::TellNotices()
{
    // With a writer thread, the work just asked for may still be running; its notices then wait
    // for a later tick.
    for (const StoreNotice& notice : inbox_.takeNotices())
        core_.ReportProblem(notice.kind, QString::fromStdString(notice.text));
}

void ReadingStore::eventHappened(const Event& event)
{
    inbox_.add(StoreEvent{event.timeMilliseconds, std::string(EventKindName(event.kind)), event.TextUtf8(), event.seq,
                          event.name, event.port, event.user});
}

void ReadingStore::FollowHistoryName()
{
    if (core_.LogFileName() == logName_)
        return;
    logName_ = core_.LogFileName();
    path_ = logName_.isEmpty() ? std::string() : StorePathFor(logName_.toStdString());
    inbox_.add(InboxPath{path_});
}
