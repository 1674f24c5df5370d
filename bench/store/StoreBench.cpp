// The reading store's speed and size, measured in process on a temporary
// folder with a clock of its own:
//   store_rows_per_second              distinct reports written in one-second
//                                      batches of 132 (the line's rate)
//   store_bytes_per_hour_at_line_rate  10 simulated minutes of the simulated
//                                      unit's reports, the file's size times 6
//   trend_fill_ms_per_hour             the trend's fill at start from an hour
//                                      at line rate (8 hours: 8 times this,
//                                      the last 10 minutes row by row)
// Each with a _target=met/MISSED line. Run by hand (build/store-bench).
#include "UnitReport.h"
#include "UnitState.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "store/ReadingStore.h"
#include "store/StoreReader.h"
#include "support/FakeCounter.h"
#include "support/FakeWallClock.h"
#include "support/TemporaryFolder.h"
#include "trends/TrendRecorder.h"

#include <QCoreApplication>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int LineRate = 132;  // reports a second on a 38,400 bit/s line

// A core with its settings in `folder` and a store on it, ticked by the bench.
class BenchStore {
public:
    explicit BenchStore(const TemporaryFolder& folder, const std::string& name)
    {
        const std::string settings = folder.File(name + ".ini");
        TemporaryFolder::Write(settings, "[LogFile]\nLogName=" + folder.File(name + ".log") + "\n");
        core_ = std::make_unique<MonitorCore>(
            MonitorCore::Environment{clock_, counter_, QString::fromStdString(settings)});
        core_->LoadSettings();
        ReadingStoreOptions options;
        options.ownTimer = false;
        store_ = std::make_unique<ReadingStore>(*core_, options);
    }

    std::int64_t startMs() { return clock_.NowMilliseconds(); }
    void report(const Reading& reading) { static_cast<MonitorObserver&>(*store_).reportDecoded(reading, true); }
    void tick(std::int64_t nowMs) { store_->Tick(nowMs); }
    const std::string& path() const { return store_->path(); }

private:
    FakeWallClock clock_;
    FakeCounter counter_;
    std::unique_ptr<MonitorCore> core_;
    std::unique_ptr<ReadingStore> store_;
};

// `seconds` of reports at line rate from `makeReading`, a batch a second.
void WriteAtLineRate(BenchStore& store, std::int64_t seconds, const std::function<void(Reading&, int)>& makeReading)
{
    Reading reading{};
    const std::int64_t start = store.startMs();
    int n = 0;
    for (std::int64_t second = 0; second < seconds; ++second) {
        for (int i = 0; i < LineRate; ++i, ++n) {
            reading.seq = n + 1;
            reading.timeMilliseconds = start + second * 1000 + i * 1000 / LineRate;
            makeReading(reading, n);
            store.report(reading);
        }
        store.tick(start + (second + 1) * 1000);
    }
}

void Distinct(Reading& reading, int n)
{
    reading.values = {static_cast<double>(n), 4.5, 12.3, 50, 20, 35, 40};
}

// The simulator's unit, decoded as the core decodes its reports.
std::function<void(Reading&, int)> SimulatedUnit()
{
    auto unit = std::make_shared<UnitState>(20070717, 50);
    return [unit](Reading& reading, int) {
        const std::string report = UnitReport::build(unit->next());
        reading.values = DecodeReportValues(report);
        reading.page = DecodeReportFields(report);
    };
}

std::int64_t FileBytes(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1, &query,
                       nullptr);
    const std::int64_t bytes = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return bytes;
}

double Seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

const char* Met(bool met)
{
    return met ? "met" : "MISSED";
}

void RowsPerSecond(const TemporaryFolder& folder)
{
    BenchStore store(folder, "rate");
    constexpr std::int64_t Seconds_ = 3000;  // 396,000 rows
    const auto start = Clock::now();
    WriteAtLineRate(store, Seconds_, Distinct);
    const double rate = Seconds_ * LineRate / Seconds(Clock::now() - start);
    std::printf("store_rows_per_second=%.0f\nstore_rows_per_second_target=%s\n", rate, Met(rate >= 50000));
}

void BytesPerHour(const TemporaryFolder& folder)
{
    BenchStore store(folder, "size");
    WriteAtLineRate(store, 600, SimulatedUnit());
    const double perHour = static_cast<double>(FileBytes(store.path())) * 6;
    std::printf("store_bytes_per_hour_at_line_rate=%.0f\nstore_bytes_per_hour_at_line_rate_target=%s\n", perHour,
                Met(perHour < 40e6));
}

void TrendFill(const TemporaryFolder& folder)
{
    BenchStore store(folder, "trend");
    WriteAtLineRate(store, 3600, SimulatedUnit());
    const std::int64_t nowMs = store.startMs() + 3600 * 1000;
    std::string error;
    auto reader = StoreReader::open(store.path(), error);
    TrendRecorder trend;
    const auto start = Clock::now();
    if (!reader || !trend.fillRange(*reader, nowMs - TrendModel::BucketSpanMs, nowMs, error))
        std::fprintf(stderr, "store-bench: %s\n", error.c_str());
    const double ms = Seconds(Clock::now() - start) * 1000;
    std::printf("trend_fill_ms_per_hour=%.0f\ntrend_fill_ms_8h_estimated=%.0f\ntrend_fill_ms_8h_estimated_target=%s\n",
                ms, ms * 8, Met(ms * 8 < 5000));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TemporaryFolder folder;
    RowsPerSecond(folder);
    BytesPerHour(folder);
    TrendFill(folder);
    return 0;
}
