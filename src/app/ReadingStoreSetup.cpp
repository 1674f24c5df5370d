#include "app/ReadingStoreSetup.h"

#include "monitor/MonitorCore.h"
#include "store/AlarmStateKeeper.h"
#include "store/StoreReader.h"
#include "trends/TrendRecorder.h"

#include <filesystem>

namespace {

void FillTrend(MonitorCore& core, TrendRecorder& trend, const std::string& path)
{
    std::error_code ignored;
    if (path.empty() || !std::filesystem::exists(path, ignored))
        return;  // the first run: nothing to fill with
    std::string error;
    auto reader = StoreReader::open(path, error);
    if (!reader || !trend.fillFrom(*reader, core.NowMilliseconds(), error))
        core.ReportProblem(EventKind::StoreFailed, QStringLiteral("The trend could not be filled from %1: %2")
                               .arg(QString::fromStdString(path), QString::fromStdString(error)));
}

}  // namespace

std::unique_ptr<ReadingStore> StartReadingStore(MonitorCore& core, AlarmTracker& alarms, TrendRecorder* trend)
{
    if (!core.settings().Store.Enabled)
        return nullptr;
    auto store = std::make_unique<ReadingStore>(core);
    // Restores the alarms left from the last run before the first report;
    // goes with the store.
    new AlarmStateKeeper(core, alarms, store.get());
    if (trend)
        FillTrend(core, *trend, store->path());
    return store;
}
