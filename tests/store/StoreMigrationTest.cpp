// The store file of the program's first schema (tests/store/data/version1.db,
// written by the headless program against the simulator: a start, a port
// opened, a silence, four status lamps lit, the port lost, a stop, 29
// reports in 28 rows) opened by today's writer and reader.
#include "store/StoreDatabase.h"
#include "store/StoreReader.h"
#include "store/StoreSchema.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One integer a query gives, on its own connection.
std::int64_t Ask(const std::string& path, const std::string& sql)
{
    // A query that gives no row comes back as -1, so it can't pass for a count of 0.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr);
    const std::int64_t value = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return value;
}

// Works on a connection of its own, closed before it returns, so the writer or reader a test opens
// next finds the change committed.
void RunSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(db);
}

// Each test works on a fresh copy of the fixture file, so a migration never touches the original.
// `folder` has to stay above `path`, which is built from it.
struct StoreMigrationTest : ::testing::Test {
    TemporaryFolder folder;
    std::string path = folder.File("press.db");

    void SetUp() override { std::filesystem::copy_file(VERSION1_STORE, path); }

    // Opens the store and closes it again at once: the returned object is a temporary, gone before
    // the helper returns. ASSERT_TRUE leaves only this helper, so the calling test goes on after a
    // failure.
    void StartWriter()
    {
        std::string error;
        ASSERT_TRUE(StoreDatabase::open(path, error)) << error;
    }
    // Uses EXPECT_TRUE because ASSERT_TRUE can't be used in a function that returns a value; a
    // reader that fails to open gives an empty list.
    std::vector<StoredEvent> Events()
    {
        std::string error;
        auto reader = StoreReader::open(path, error);
        EXPECT_TRUE(reader) << error;
        std::vector<StoredEvent> events;
        if (!reader)
            return events;
        EXPECT_TRUE(reader->forEachEvent(0, INT64_MAX, [&](const StoredEvent& event) {
            events.push_back(event);
            return true;
        })) << reader->error();
        return events;
    }
    // Puts kind, text and port in one string, so a whole history compares at once: the second
    // fixture event becomes "port_opened Comm Open Complete Port.1 @1". An event without a port
    // gets no suffix.
    std::vector<std::string> KindsAndTexts()
    {
        std::vector<std::string> seen;
        for (const StoredEvent& event : Events())
            seen.push_back(event.kind + " " + event.text + (event.port ? " @" + std::to_string(*event.port) : ""));
        return seen;
    }
};

// The texts are those in the file, the kinds those of today's schema. The order is the reader's,
// which the tests below index into.
const std::vector<std::string> FixtureEvents = {
    "started System Started",          "port_opened Comm Open Complete Port.1 @1",
    "silence No Report 1s",            "status_on Status ON Ready",
    "status_on Status ON Heat Ready",  "status_on Status ON L Select",
    "resumed Report Resumed",          "status_on Status ON Heat ON",
    "port_lost Comm Lost Port.1 @1",   "stopped System Stopped",
};

TEST_F(StoreMigrationTest, TheFirstStartMigratesInPlaceKeepingEveryRowWithItsKindMapped)
{
    ASSERT_EQ(Ask(path, "PRAGMA user_version"), 1);
    StartWriter();
    EXPECT_EQ(Ask(path, "PRAGMA user_version"), store_schema::Version);
    EXPECT_EQ(Ask(path, "SELECT count(*) FROM readings"), 28);
    // seq + repeats is the number of the last report a row stands for, so 29 against 28 rows shows
    // that the folded report survived too.
    EXPECT_EQ(Ask(path, "SELECT max(seq + repeats) FROM readings"), 29);
    EXPECT_EQ(Ask(path, "SELECT count(*) FROM alarm_states"), 2);
    EXPECT_EQ(KindsAndTexts(), FixtureEvents);
    EXPECT_EQ(Events()[1].seq, 0);  // not numbered then
}

// No writer runs first: the reader itself has to give the old rows their new kinds, and
// user_version still being 1 shows it did so without migrating the file.
TEST_F(StoreMigrationTest, TheReaderReadsAFileNotMigratedYetAsItWillBe)
{
    EXPECT_EQ(KindsAndTexts(), FixtureEvents);
    EXPECT_EQ(Ask(path, "PRAGMA user_version"), 1);  // reading changes nothing
}

TEST_F(StoreMigrationTest, ASecondStartMigratesNothingAgain)
{
    StartWriter();
    std::string error;
    auto store = StoreDatabase::open(path, error);
    ASSERT_TRUE(store) << error;
    // The time of 1 ms puts this event before all of the fixture's, so it is read back at index 0
    // and "started" moves to index 1.
    const std::deque<StoreEvent> events = {{.timeMs = 1, .kind = "alarm_acknowledged", .text = "Alarm ACK Comm Lost",
                                            .seq = 41, .name = "Comm Lost", .port = 7, .user = "operator"}};
    ASSERT_TRUE(store->write({}, 0, events, error)) << error;
    // Closes this writer before the next start opens the same file. The event's fields must then
    // come through that start unchanged.
    store.reset();
    StartWriter();
    const std::vector<StoredEvent> read = Events();
    ASSERT_EQ(read.size(), FixtureEvents.size() + 1);
    EXPECT_EQ(read[0].kind, "alarm_acknowledged");  // written first by its time
    EXPECT_EQ(read[0].seq, 41);
    EXPECT_EQ(read[0].name, "Comm Lost");
    EXPECT_EQ(read[0].port, 7);
    EXPECT_EQ(read[0].user, "operator");
    EXPECT_EQ(read[1].kind, "started");
    EXPECT_EQ(read[1].user, "") << "a migrated row names nobody";
}

TEST_F(StoreMigrationTest, OldRowsAreToldByTheirTextOrCalledUnknown)
{
    struct Case {
        const char *kind, *text, *expected;
    };
    // The old kind is only a group; the text decides the new one. "remark" is kept whatever its
    // text says, while a "system" or "port" row with a text that fits no pattern becomes
    // "unknown".
    const Case cases[] = {
        {"port", "Comm Open Error Port.12", "port_open_failed"}, {"alarm", "Alarm ON F. High x16", "alarm_raised"},
        {"alarm", "Alarm OFF F. High", "alarm_cleared"},         {"alarm", "Alarm ACK F. High", "alarm_acknowledged"},
        {"status", "Status OFF Ready", "status_off"},            {"remark", "ワーク交換", "remark"},
        {"system", "I/O Error :28", "unknown"},                  {"port", "Port.x", "unknown"},
    };
    // The rows go in before the first start, while the file still has the old schema. They all
    // share one time, later than the fixture's, so the checks below also need rows of equal time
    // to come back in the order they were inserted.
    for (const Case& c : cases)
        RunSql(path, std::string("INSERT INTO events(time_ms, kind, text) VALUES(9e12, '") + c.kind + "', '" + c.text
                      + "')");
    StartWriter();
    const std::vector<StoredEvent> events = Events();
    ASSERT_EQ(events.size(), FixtureEvents.size() + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(events[FixtureEvents.size() + i].kind, cases[i].expected) << cases[i].text;
    // The port number is taken from the text too: "Port.12" gives 12.
    EXPECT_EQ(events[FixtureEvents.size()].port, 12);
}

TEST_F(StoreMigrationTest, AStoreOfANewerSchemaIsRefusedByTheWriterAndTheReaderAndLeftAsItIs)
{
    // Only the version number is raised; the tables stay those of the first schema. The messages
    // below spell out 3 and 2, so they have to change together with store_schema::Version.
    RunSql(path, "PRAGMA user_version = " + std::to_string(store_schema::Version + 1));
    std::string error;
    EXPECT_FALSE(StoreDatabase::open(path, error));
    EXPECT_EQ(error, "made by a newer version of the program (schema 3; this one knows up to 2)");
    EXPECT_FALSE(StoreReader::open(path, error));
    EXPECT_EQ(error, path + ": made by a newer version of the program (schema 3; this one knows up to 2)");
    // The ten events and the four columns of the old table are still there, so neither refused
    // opening began a migration.
    EXPECT_EQ(Ask(path, "SELECT count(*) FROM events"), 10);
    EXPECT_EQ(Ask(path, "SELECT count(*) FROM pragma_table_info('events')"), 4);
}

}  // namespace
