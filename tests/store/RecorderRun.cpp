/*
 * Builds one recorder on a folder and feeds it reports by direct calls to the tracker and then the
 * store, without going through the core. The store's own timer is off, so Flush ticks it by the
 * core's clock before the keeper writes its states. Report numbers start at 1 in each run,
 * whatever the folder already holds.
 */
#include "store/RecorderRun.h"

RecorderRun::RecorderRun(const TempDir& folder, FakeWallClock& clock, FakeCounter& counter, const QByteArray& extra)
    : startMs_(clock.now.toMSecsSinceEpoch())
{
    folder.write(QStringLiteral("quenmark.ini"),
                 "[LogFile]\nLogName=" + folder.file(QStringLiteral("history.log")).toUtf8() + "\n" + extra);
    core = std::make_unique<MonitorCore>(
        MonitorCore::Environment{clock, counter, folder.file(QStringLiteral("quenmark.ini"))});
    core->addObserver(log);
    tracker = std::make_unique<AlarmTracker>(*core);
    core->LoadSettings();
    ReadingStoreOptions options;
    options.ownTimer = false;
    store = std::make_unique<ReadingStore>(*core, options);
    // Held as a plain pointer because the store owns it; it must not be used once the store is
    // reset.
    keeper = new AlarmStateKeeper(*core, *tracker, store.get());
    core->Start();
}

RecorderRun::~RecorderRun()
{
    store.reset();
    tracker.reset();
    core->Finish();
}

void RecorderRun::Show(std::int64_t ms, const std::vector<int>& lamps, const ReportValues& values)
{
    Reading reading{};
    reading.values = values;
    reading.seq = nextSeq_++;
    reading.timeMilliseconds = startMs_ + ms;
    reading.time = QDateTime::fromMSecsSinceEpoch(reading.timeMilliseconds);
    for (const int lamp : lamps)
        reading.page.LampOn[static_cast<std::size_t>(lamp)] = true;
    static_cast<MonitorObserver&>(*tracker).reportDecoded(reading, false);
    static_cast<MonitorObserver&>(*store).reportDecoded(reading, false);
}

void RecorderRun::Flush()
{
    store->Tick(core->NowMilliseconds());
    keeper->flush();
}
