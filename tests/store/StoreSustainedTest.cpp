// The store keeps up with a line far faster than the unit's: reports fed
// into the core at 60,000 a second for 10 seconds, the store writing on its
// own thread, all of them stored without a gap and nothing told as lost.
#include "store/StoreFixture.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace {

constexpr std::int64_t ReportsPerSecond = 60000;
constexpr std::int64_t Seconds = 10;

// Every decoded report on, nothing else: no history record per report.
const QByteArray ReportsOnly = "[Debug]\nRDD=0\nRDM=0\n[SYSTEM]\nVIEW=0\nCSV-DATA=0\n[LogFile]\ndiffentDataOnly=0\nData_Log=0\n";

TEST_F(StoreFixture, SixtyThousandReportsASecondForTenSecondsAreAllStoredWithoutAGap)
{
    ReadingStoreOptions options;  // its own timer and thread, as in the program
    Open(ReportsOnly, options);
    const std::string reports[] = {ExampleReport(), OtherReport()};  // no two in a row fold
    const auto start = std::chrono::steady_clock::now();
    std::int64_t fed = 0;
    while (fed < ReportsPerSecond * Seconds) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const std::int64_t due = std::min(ReportsPerSecond * Seconds,
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * ReportsPerSecond / 1000000);
        if (fed >= due)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        for (; fed < due; ++fed)
            core->AssembleReceived(reports[fed % 2]);
        QCoreApplication::processEvents();  // the store's tick
    }
    const std::string path = store->path();
    store.reset();  // what still waits goes in

    const auto rows = RowsOf(path);
    ASSERT_FALSE(rows.empty());
    std::int64_t next = rows.front().seq, gaps = 0;
    for (const StoredReading& row : rows) {
        gaps += row.seq != next ? 1 : 0;
        next = row.seq + row.repeats + 1;
    }
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(next - rows.front().seq, ReportsPerSecond * Seconds);
    EXPECT_EQ(log.notices.filter(QStringLiteral("could not be stored")).size(), 0);
}

}  // namespace
