// The store's reader against a real SQLite file written here with plain SQL,
// the way the program's writer lays it out.
#include "store/StoreReader.h"
#include "store/StoreSchema.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>

namespace {

// Plays the writer's part with a connection that stays open as long as the object, so tests can
// read while it is connected or in the middle of a transaction.
class WrittenStore {
public:
    explicit WrittenStore(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db_);
        // In write-ahead mode readers go on seeing the last committed state while a write
        // transaction is open, which the test with BEGIN IMMEDIATE relies on.
        Run("PRAGMA journal_mode=WAL");
        Run(store_schema::CreateTables);
    }
    ~WrittenStore() { sqlite3_close(db_); }

    void Run(const std::string& sql)
    {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    }
    // Row `seq` at second `seq`, dc_voltage = seq, hf_current NULL.
    void AddReadings(int first, int last, int repeats = 0)
    {
        for (int seq = first; seq <= last; ++seq) {
            const std::string ms = std::to_string(seq * 1000LL);
            // Without a column list the values must follow the column order of CreateTables: seq,
            // first time, last time, repeats, seven values, two status bytes. For seq 3 it starts
            // 3, 3000, 3000+500, and SQLite does the addition.
            Run("INSERT INTO readings VALUES(" + std::to_string(seq) + "," + ms + "," + ms + "+500," +
                std::to_string(repeats) + "," + std::to_string(seq) + ",2.5,NULL,40,20.1,31,32,5,160)");
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// The order of the members matters: the path needs the folder and the connection needs the path.
// Destruction runs the other way, so the file is closed before its folder goes.
struct StoreReaderTest : ::testing::Test {
    TemporaryFolder folder;
    std::string path = folder.File("line.db");
    WrittenStore written{path};

    StoreReader Open()
    {
        std::string error;
        auto reader = StoreReader::open(path, error);
        EXPECT_TRUE(reader) << error;
        return std::move(*reader);
    }
};

TEST_F(StoreReaderTest, StreamsTheRowsOfAHalfOpenRangeOldestFirstWithNullAsNaN)
{
    written.AddReadings(1, 10, 3);
    StoreReader reader = Open();
    std::vector<StoredReading> seen;
    // Row 3 at 3000 is in and row 6 at 6000 is out, which leaves 3, 4 and 5.
    ASSERT_TRUE(reader.forEachReading(3000, 6000, [&](const StoredReading& r) {
        seen.push_back(r);
        return true;
    }));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].seq, 3);
    EXPECT_EQ(seen[2].seq, 5);
    EXPECT_EQ(seen[0].timeMs, 3000);
    EXPECT_EQ(seen[0].lastMs, 3500);
    EXPECT_EQ(seen[0].repeats, 3);
    EXPECT_DOUBLE_EQ(ValueOf(seen[0].values, ReportValue::DcVoltage), 3.0);
    EXPECT_TRUE(std::isnan(ValueOf(seen[0].values, ReportValue::HfCurrent)));
    EXPECT_DOUBLE_EQ(ValueOf(seen[0].values, ReportValue::Temperature2), 32.0);
    EXPECT_EQ(seen[0].status1, 5);
    EXPECT_EQ(seen[0].status2, 160);
    // Rows are counted, not reports: with three repeats each, the same rows stand for twelve
    // reports.
    EXPECT_EQ(reader.countReadingsBetween(3000, 6000), 3);
    EXPECT_EQ(reader.countReadingsBetween(0, 100000), 10);
}

TEST_F(StoreReaderTest, StopsWhenTheCallbackSaysSo)
{
    written.AddReadings(1, 10);
    StoreReader reader = Open();
    int calls = 0;
    // The callback gives false on its fourth call and gets no fifth. The result is still true,
    // since stopping early is no error.
    EXPECT_TRUE(reader.forEachReading(0, 100000, [&](const StoredReading&) { return ++calls < 4; }));
    EXPECT_EQ(calls, 4);
}

TEST_F(StoreReaderTest, ReadingsAfterASeqComeInSeqOrderUpToTheLimit)
{
    written.AddReadings(1, 10);
    StoreReader reader = Open();
    const auto rows = reader.readingsAfter(4, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].seq, 5);
    EXPECT_EQ(rows[2].seq, 7);
    // Nothing after the last seq is an empty list with no error set; the error text is what tells
    // this from a failed query.
    EXPECT_TRUE(reader.readingsAfter(10, 5).empty());
    EXPECT_TRUE(reader.error().empty());
}

TEST_F(StoreReaderTest, SecondsSumUpEachValuesRangeAndLastValueIgnoringUnreadableOnes)
{
    // Three reports within second 5, with the values 10, 30 and 20: the last value is the latest
    // in time, not the highest.
    written.Run("INSERT INTO readings VALUES(1,5100,5100,0,10,1,NULL,1,1,1,1,0,0)");
    written.Run("INSERT INTO readings VALUES(2,5600,5600,0,30,1,NULL,1,1,1,1,0,0)");
    written.Run("INSERT INTO readings VALUES(3,5700,5700,0,20,1,NULL,1,1,1,1,0,0)");
    // Folded from 7.2 s to 9.5 s: a point in both seconds, none between.
    written.Run("INSERT INTO readings VALUES(4,7200,9500,5,40,1,NULL,1,1,1,1,0,0)");
    // Its last report lies beyond the range: only its first counts.
    written.Run("INSERT INTO readings VALUES(10,9800,12500,3,50,1,NULL,1,1,1,1,0,0)");
    StoreReader reader = Open();
    std::vector<StoredSecond> seconds;
    ASSERT_TRUE(reader.forEachSecond(0, 10000, [&](const StoredSecond& s) {
        seconds.push_back(s);
        return true;
    })) << reader.error();
    ASSERT_EQ(seconds.size(), 3u);
    EXPECT_EQ(seconds[0].secondStartMs, 5000);
    EXPECT_DOUBLE_EQ(seconds[0].low[0], 10);
    EXPECT_DOUBLE_EQ(seconds[0].high[0], 30);
    EXPECT_DOUBLE_EQ(seconds[0].last[0], 20);
    // Index 2 is the value stored as NULL in every row, so the second has no range and no last
    // value for it.
    EXPECT_TRUE(std::isnan(seconds[0].high[2]));
    EXPECT_TRUE(std::isnan(seconds[0].last[2]));
    // The folded row gives a point at 7.2 s and one at 9.5 s, and second 8 is left out rather than
    // filled in.
    EXPECT_EQ(seconds[1].secondStartMs, 7000);
    EXPECT_EQ(seconds[2].secondStartMs, 9000);
    // Second 9 joins the end of the folded row (40) with the first report of row 10 (50) at 9.8 s.
    // That row's end at 12.5 s would otherwise add a fourth second.
    EXPECT_DOUBLE_EQ(seconds[2].low[0], 40);
    EXPECT_DOUBLE_EQ(seconds[2].high[0], 50);
    EXPECT_DOUBLE_EQ(seconds[2].last[0], 50);
}

TEST_F(StoreReaderTest, EventsComeBackInTimeOrderAsUtf8)
{
    // The later event is inserted first, so the order read back has to come from the times and not
    // from the order of insertion.
    written.Run("INSERT INTO events(time_ms, kind, text) VALUES(2000, 'remark', 'ワーク交換')");
    written.Run("INSERT INTO events(time_ms, kind, text) VALUES(1000, 'port', 'Comm Open Complete Port.1')");
    StoreReader reader = Open();
    std::vector<StoredEvent> events;
    ASSERT_TRUE(reader.forEachEvent(0, 5000, [&](const StoredEvent& e) {
        events.push_back(e);
        return true;
    }));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "port");
    EXPECT_EQ(events[1].text, "ワーク交換");
    EXPECT_EQ(events[1].timeMs, 2000);
}

TEST_F(StoreReaderTest, SeesCommittedRowsWhileTheWriterHoldsATransaction)
{
    written.AddReadings(1, 5);
    // Takes the write lock at once, so rows 6 to 8 are written but not committed when the reader
    // opens and counts.
    written.Run("BEGIN IMMEDIATE");
    written.AddReadings(6, 8);
    StoreReader reader = Open();
    EXPECT_EQ(reader.countReadingsBetween(0, 100000), 5);
    written.Run("COMMIT");
    // The same reader sees the new rows, so it must not hold a read transaction open between two
    // queries.
    EXPECT_EQ(reader.countReadingsBetween(0, 100000), 8);
}

TEST(StoreReaderOpen, AMissingFileIsAClearError)
{
    TemporaryFolder folder;
    std::string error;
    EXPECT_FALSE(StoreReader::open(folder.File("none.db"), error));
    EXPECT_NE(error.find("none.db"), std::string::npos) << error;
}

TEST(StoreReaderOpen, AFileThatIsNoStoreFailsOnTheFirstQuery)
{
    TemporaryFolder folder;
    TemporaryFolder::Write(folder.File("text.db"), "not a database, just some text that is long enough");
    std::string error;
    auto reader = StoreReader::open(folder.File("text.db"), error);
    // SQLite reads a file's header only when it first needs it, so either the opening or the first
    // query may fail.
    if (!reader)
        return;  // SQLite may already refuse it on opening
    // A failed count is -1, which keeps it apart from the 0 of an empty range.
    EXPECT_EQ(reader->countReadingsBetween(0, 1), -1);
    EXPECT_FALSE(reader->error().empty());
}

// Only the last extension of the file name is replaced: "line.2.Log" keeps its ".2". A dot in a
// folder's name doesn't count, so "/data.d/unit" just gets ".db" added.
TEST(StorePath, TheStoreSitsBesideTheHistoryWithItsBaseName)
{
    EXPECT_EQ(StorePathFor("/var/log/line.2.Log"), "/var/log/line.2.db");
    EXPECT_EQ(StorePathFor("HfMonitor"), "HfMonitor.db");
    EXPECT_EQ(StorePathFor("/data.d/unit"), "/data.d/unit.db");
}

}  // namespace
