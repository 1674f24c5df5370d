// A program that writes the reading store as fast as it can, for the test
// that kills it at random moments. Report n (numbered on after what the
// file holds) has the DC voltage n / 3, so
// three reports in a row fold into one row. After every batch it prints
// "committed <n>": everything up to report n is in the file.
//   store-writer-child <folder>
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "store/ReadingStore.h"
#include "support/FakeCounter.h"
#include "support/FakeWallClock.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int ReportsPerBatch = 132;  // a second at line rate
constexpr std::int64_t MillisecondsApart = 7;

std::int64_t LastReportInFile(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    std::int64_t last = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT seq + repeats FROM readings ORDER BY seq DESC LIMIT 1", -1, &query,
                              nullptr) == SQLITE_OK
        && sqlite3_step(query) == SQLITE_ROW)
        last = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return last;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: store-writer-child <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString settings = folder + QStringLiteral("/writer.ini");
    QFile file(settings);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("[LogFile]\nLogName=" + folder.toUtf8() + "/history.log\n");
    file.close();

    FakeWallClock clock;
    FakeCounter counter;
    MonitorCore core({clock, counter, settings});
    core.LoadSettings();
    ReadingStoreOptions options;
    options.ownTimer = false;
    ReadingStore store(core, options);
    MonitorObserver& listener = store;

    const std::int64_t startMs = clock.NowMilliseconds();
    Reading reading{};
    reading.values = {0, 4.5, 12.3, 50, 20, 35, 40};
    for (std::int64_t n = LastReportInFile(store.path()) + 1;; ++n) {
        reading.seq = n;
        reading.timeMilliseconds = startMs + n * MillisecondsApart;
        reading.values[0] = static_cast<double>(n / 3);
        listener.reportDecoded(reading, true);
        if (n % ReportsPerBatch == 0) {
            store.Tick(reading.timeMilliseconds);
            std::printf("committed %lld\n", static_cast<long long>(n));
            std::fflush(stdout);
        }
    }
}
