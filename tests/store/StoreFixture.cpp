/*
 * Sets up a core with a store in the test's folder, hands readings straight to the store and reads
 * its file back. Report passes through the store's observer interface, so the test decides numbers
 * and times. Rows and events come from a new reader on each call and show what is committed, not
 * what waits.
 */
#include "store/StoreFixture.h"

#include <gtest/gtest.h>
#include <limits>

// A test may call this again as a restart on the same folder. It has to reset `store` and finish
// the core first, because assigning `core` destroys the old core while `store` is still the old
// one. `nextSeq` is left as it is.
ReadingStore& StoreFixture::Open(const QByteArray& extra, const ReadingStoreOptions& options)
{
    // As the program does it: the store is made after the settings are
    // loaded and before the core starts, so it sees the port's opening.
    startMs_ = clock.now.toMSecsSinceEpoch();
    temp.write(QStringLiteral("quenmark.ini"),
               "[LogFile]\nLogName=" + temp.file(QStringLiteral("history.log")).toUtf8() + "\n" + extra);
    core = std::make_unique<MonitorCore>(
        MonitorCore::Environment{clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
    core->addObserver(log);
    core->LoadSettings();
    store = std::make_unique<ReadingStore>(*core, options);
    core->Start();
    return *store;
}

void StoreFixture::Report(std::int64_t ms, double volts, std::uint8_t status1, std::uint8_t status2)
{
    Report(ms, ReportValues{volts, 4.5, 12.3, 50.0, 20.0, 35.0, 40.0}, status1, status2);
}

void StoreFixture::Report(std::int64_t ms, const ReportValues& values, std::uint8_t status1, std::uint8_t status2)
{
    Reading reading{};
    reading.seq = nextSeq++;
    reading.timeMilliseconds = StartMs() + ms;
    reading.time = QDateTime::fromMSecsSinceEpoch(reading.timeMilliseconds);
    reading.values = values;
    reading.page.Status1 = status1;
    reading.page.Status2 = status2;
    Listener().reportDecoded(reading, true);
}

std::vector<StoredReading> StoreFixture::RowsOf(const std::string& path)
{
    std::vector<StoredReading> rows;
    std::string error;
    auto reader = StoreReader::open(path, error);
    // A file that cannot be opened counts as one without rows, not as a failed test.
    if (!reader)
        return rows;
    EXPECT_TRUE(reader->forEachReading(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredReading& row) {
        rows.push_back(row);
        return true;
    })) << reader->error();
    return rows;
}

std::vector<StoredEvent> StoreFixture::Events() const
{
    std::vector<StoredEvent> events;
    std::string error;
    auto reader = StoreReader::open(store->path(), error);
    if (!reader)
        return events;
    EXPECT_TRUE(reader->forEachEvent(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredEvent& event) {
        events.push_back(event);
        return true;
    })) << reader->error();
    return events;
}

int StoreFixture::RecordsWith(const QString& text) const
{
    int count = 0;
    // Counts records, not occurrences: a record with the text in it twice adds one.
    for (const QString& record : HistoryTexts())
        count += record.contains(text) ? 1 : 0;
    return count;
}

std::vector<std::string> Shape(const std::vector<StoredReading>& rows)
{
    std::vector<std::string> shape;
    for (const StoredReading& row : rows)
        shape.push_back(std::to_string(row.seq) + ":" + std::to_string(row.repeats));
    return shape;
}
