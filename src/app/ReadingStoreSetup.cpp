/*
 * Makes the reading store and the background fill of the trend, each null where there is nothing
 * to do; the store comes first, since the fill reads its file.
 */
#include "app/ReadingStoreSetup.h"

#include "monitor/MonitorCore.h"
#include "store/AlarmStateKeeper.h"
#include "trends/TrendFill.h"

#include <filesystem>

std::unique_ptr<ReadingStore> StartReadingStore(MonitorCore& core, AlarmTracker& alarms)
{
    if (!core.settings().Store.Enabled)
        return nullptr;
    auto store = std::make_unique<ReadingStore>(core);
    // Restores the alarms left from the last run before the first report;
    // goes with the store.
    new AlarmStateKeeper(core, alarms, store.get());
    return store;
}

std::unique_ptr<TrendFill> StartTrendFill(MonitorCore& core, TrendRecorder& trend, const ReadingStore* store)
{
    // This overload of exists() does not throw: a path that cannot be examined counts as absent.
    std::error_code ignored;
    if (!store || !std::filesystem::exists(store->path(), ignored))
        return nullptr;  // the first run: nothing to fill with
    // Read once, so that both ends of the range come from the same moment.
    const std::int64_t nowMs = core.NowMilliseconds();
    const QString path = QString::fromStdString(store->path());
    // The callback holds the core by reference, so the fill must not outlive it.
    return std::make_unique<TrendFill>(
        trend, TrendFill::FromStore(store->path(), nowMs - TrendModel::BucketSpanMs, nowMs),
        [&core, path](const std::string& error) {
            if (!error.empty())
                core.ReportProblem(EventKind::StoreFailed, QStringLiteral("The trend could not be filled from %1: %2")
                                                              .arg(path, QString::fromStdString(error)));
        });
}
