/*
 * Measures how fast the program gets a flood of simulated reports into its store, and whether any
 * went missing. The run is timed by polling the store's newest sequence number until the simulator
 * has ended and that number has stood still for a while. Only after the program has stopped is the
 * whole store walked for gaps and totals, so that the walk does not disturb the timing. Rate,
 * gaps, totals and the program's own error output together decide the target.
 */
#include "StoreSustainedBench.h"

#include "BenchRun.h"
#include "ProcessStats.h"
#include "store/StoreReader.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double Target = 50000;
// The store holding the same newest report this long after the simulator
// ended: it holds everything.
constexpr auto Settled = std::chrono::seconds(3);

// Opens the store afresh for each look. A store that cannot be opened, as before the program has
// made it, gives 0, so the caller just goes on polling.
std::int64_t NewestStored(const std::string& path)
{
    std::string error;
    auto reader = StoreReader::open(path, error);
    return reader ? reader->newestSeq() : 0;
}

struct StoreShape {
    std::int64_t reports = 0, gaps = 0;
};

// Walks the rows in order, each standing for repeats + 1 reports. A row with seq 1 and 3 repeats
// covers 1 to 4, so 5 must follow; if 7 comes instead, that is one gap, however many numbers are
// missing. A store that cannot be opened gives zeros.
StoreShape ShapeOf(const std::string& path)
{
    StoreShape shape;
    std::string error;
    auto reader = StoreReader::open(path, error);
    if (!reader)
        return shape;
    std::int64_t next = 1;
    reader->forEachReading(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredReading& row) {
        shape.gaps += row.seq != next ? 1 : 0;
        shape.reports += row.repeats + 1;
        next = row.seq + row.repeats + 1;
        return true;
    });
    return shape;
}

}  // namespace

void measureStoreSustained(const std::string& program, long long reports)
{
    MonitorFolder folder(program);
    MonitorRun run(folder);
    const MonitorFolder::Options storeOnly{.readDataDump = false,
                                           .realTimeDump = false,
                                           .analysis = true,
                                           .changesOnly = false,
                                           .csvData = false,
                                           .dataLog = false,
                                           .sizeCheck = true,
                                           .readingStore = true};
    const std::string store = (folder.historyName().parent_path() / "history.db").string();
    // Taken before the start, so the program's start-up counts in the rate.
    const auto begin = Clock::now();
    start(folder, run, {"--count", std::to_string(reports), "--interval-ms", "0"}, std::nullopt,
          MonitorRun::Mode::Headless, storeOnly);
    const ProcessStats stats(run.monitor().pid());
    std::int64_t newest = 0;
    auto newestAt = Clock::now();
    bool simulatorDone = false;
    // A pause in the store while the simulator still runs does not end the wait.
    while (!simulatorDone || Clock::now() - newestAt < Settled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Once the exit has been seen, the simulator is not asked again.
        simulatorDone = simulatorDone || run.simulator().waitForExit(std::chrono::milliseconds(0)).has_value();
        run.monitor().collect();
        const std::int64_t now = NewestStored(store);
        if (now != newest) {
            newest = now;
            newestAt = Clock::now();
        }
    }
    // Must come before the stop: the process's /proc entry goes away with it.
    const long peak = stats.peakResidentKib();
    run.monitor().collect();
    const bool toldLoss = run.monitor().errors().find("could not be stored") != std::string::npos;
    stop(run);
    const StoreShape shape = ShapeOf(store);

    // Ends at the last change seen, not at the end of the loop, so the settling time does not
    // lower the rate.
    const double seconds = std::chrono::duration<double>(newestAt - begin).count();
    const double perSecond = static_cast<double>(newest) / seconds;
    print("store_sustained_reports_sent", reports);
    print("store_sustained_reports_stored", shape.reports);
    print("store_sustained_gaps_in_seq", shape.gaps);
    print("store_sustained_seconds", seconds, 2);
    print("store_sustained_peak_memory_kib", peak);
    print("store_sustained_reports_per_second", perSecond, 0);
    // Numbers 1 to N without a gap make N reports, so the total must equal the newest number. The
    // count sent is printed but not compared.
    const bool met = perSecond >= Target && shape.gaps == 0 && !toldLoss && shape.reports == newest;
    std::printf("store_sustained_target=%s (at least 50,000 a second, nothing dropped)\n", met ? "met" : "MISSED");
    std::fflush(stdout);
}
