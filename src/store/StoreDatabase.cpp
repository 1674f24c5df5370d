#include "store/StoreDatabase.h"

#include "store/StoreSchema.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <limits>

namespace {

// Long enough for a reader's checkpoint to end, short enough never to
// stall the reception behind a stranger's lock.
constexpr int BusyTimeoutMs = 200;
// Free pages given back to the file system per step once the file is over
// its limit (4 MB at the default page size).
constexpr int VacuumPagesPerStep = 1024;

// If row 100 is stored with repeats 2 and comes again with the same time_ms and repeats 5, only
// last_ms and repeats change. With another time_ms the statement changes nothing and still ends in
// SQLITE_DONE, so write() goes on.
constexpr const char* InsertRowSql =
    "INSERT INTO readings(seq, time_ms, last_ms, repeats, dc_voltage, dc_current, hf_current, output_setting, "
    "frequency, temperature1, temperature2, status1, status2) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
    "?11, ?12, ?13) ON CONFLICT(seq) DO UPDATE SET last_ms = excluded.last_ms, repeats = excluded.repeats "
    // Only a fold's own row grows; a row of another reading is never changed.
    "WHERE time_ms = excluded.time_ms";
constexpr const char* InsertEventSql =
    "INSERT INTO events(time_ms, kind, text, seq, name, port, user) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// The inner SELECT picks the oldest rows and bounds their number, which keeps one step short
// however much is out of date.
constexpr const char* DeleteOldSql =
    "DELETE FROM readings WHERE seq IN (SELECT seq FROM readings WHERE time_ms < ?1 ORDER BY time_ms LIMIT ?2)";
constexpr const char* DeleteOldEventsSql =
    "DELETE FROM events WHERE id IN (SELECT id FROM events WHERE time_ms < ?1 ORDER BY time_ms LIMIT ?2)";

// Device and inode together identify a file, so another file put under the same path does not
// match, nor does a path that no longer exists.
bool SameFile(const std::string& path, dev_t device, ino_t inode)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

}  // namespace

StoreDatabase::StoreDatabase(sqlite3* db, const std::string& path) : db_(db), path_(path) {}

StoreDatabase::~StoreDatabase()
{
    // Statements first: a connection with live statements stays open.
    insertRow_ = {};
    insertEvent_ = {};
    deleteOld_ = {};
    deleteOldEvents_ = {};
    sqlite3_close_v2(db_);
}

std::unique_ptr<StoreDatabase> StoreDatabase::open(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before the result is checked, so that the destructor closes the connection on each
    // failing return below.
    std::unique_ptr<StoreDatabase> store(new StoreDatabase(db, path));
    if (result != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return store->Prepare(error) ? std::move(store) : nullptr;
}

bool StoreDatabase::Prepare(std::string& error)
{
    // auto_vacuum takes effect only before the first table exists; the WAL
    // lets readers in while a batch is written, and with it NORMAL
    // synchronisation loses at most the last transaction in a power cut,
    // never the file.
    if (!Exec("PRAGMA auto_vacuum = INCREMENTAL", error) || !Exec("PRAGMA journal_mode = WAL", error)
        || !Exec("PRAGMA synchronous = NORMAL", error) || !Exec("PRAGMA journal_size_limit = 16777216", error))
        return false;
    // A new file has version 0 and needs no migration, only the tables.
    const std::int64_t version = Pragma("user_version");
    if (version > store_schema::Version) {
        error = store_schema::NewerSchemaError(version);
        return false;
    }
    // A version-1 file is brought up to date in the same transaction that
    // sets the version: all of it or, on a failure, none.
    const std::string create = std::string("BEGIN IMMEDIATE;") + (version == 1 ? store_schema::MigrateVersion1 : "")
                               + store_schema::CreateTables + "PRAGMA user_version = "
                               + std::to_string(store_schema::Version) + ";COMMIT;";
    // When a statement in the middle fails the transaction stays open; open() then destroys the
    // object, and closing the connection rolls it back.
    if (!Exec(create.c_str(), error))
        return false;
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    insertRow_ = SqliteStatement(db_, InsertRowSql, error);
    insertEvent_ = SqliteStatement(db_, InsertEventSql, error);
    deleteOld_ = SqliteStatement(db_, DeleteOldSql, error);
    deleteOldEvents_ = SqliteStatement(db_, DeleteOldEventsSql, error);
    return insertRow_ && insertEvent_ && deleteOld_ && deleteOldEvents_;
}

bool StoreDatabase::Exec(const char* sql, std::string& error)
{
    return ExecSql(db_, sql, error);
}

bool StoreDatabase::Fail(std::string& error)
{
    // Copied before the rollback, which would replace the connection's message.
    error = sqlite3_errmsg(db_);
    std::string ignored;
    // After some errors SQLite has already rolled back by itself, and no transaction is left to
    // end.
    if (!sqlite3_get_autocommit(db_))
        Exec("ROLLBACK", ignored);
    return false;
}

std::int64_t StoreDatabase::Pragma(const char* name)
{
    std::string error;
    SqliteStatement query(db_, (std::string("PRAGMA ") + name).c_str(), error);
    return query && query.step() == SQLITE_ROW ? query.integer(0) : 0;
}

bool StoreDatabase::stillThere() const
{
    return SameFile(path_, device_, inode_);
}

bool StoreDatabase::write(const std::deque<StoreRow>& rows, std::size_t rowCount,
                          const std::deque<StoreEvent>& events, std::string& error)
{
    // Takes the write lock at the start, so that waiting for another writer happens here and not
    // in the middle of the batch.
    if (!Exec("BEGIN IMMEDIATE", error))
        return false;
    for (std::size_t i = 0; i < rowCount; ++i) {
        const StoreRow& row = rows[i];
        insertRow_.reset();
        insertRow_.bind(1, row.seq);
        insertRow_.bind(2, row.timeMs);
        insertRow_.bind(3, row.lastMs);
        insertRow_.bind(4, row.repeats);
        // The seven values go to the parameters 5 to 11; this `i` counts values, not rows.
        for (std::size_t i = 0; i < ReportValueCount; ++i)
            insertRow_.bindReal(5 + static_cast<int>(i), row.values[i]);
        insertRow_.bind(12, row.status1);
        insertRow_.bind(13, row.status2);
        if (insertRow_.step() != SQLITE_DONE)
            return Fail(error);
    }
    for (const StoreEvent& event : events) {
        insertEvent_.reset();
        insertEvent_.bind(1, event.timeMs);
        insertEvent_.bindText(2, event.kind);
        insertEvent_.bindText(3, event.text);
        // Fields the event does not have stay unbound and are stored as NULL, because reset()
        // cleared what the event before had bound.
        if (event.seq > 0)
            insertEvent_.bind(4, event.seq);
        if (!event.name.empty())
            insertEvent_.bindText(5, event.name);
        if (event.port)
            insertEvent_.bind(6, *event.port);
        if (!event.user.empty())
            insertEvent_.bindText(7, event.user);
        if (insertEvent_.step() != SQLITE_DONE)
            return Fail(error);
    }
    // A COMMIT that fails can leave the transaction open; without Fail the next BEGIN on this
    // connection would be refused.
    return Exec("COMMIT", error) || Fail(error);
}

int StoreDatabase::DeleteRows(SqliteStatement& statement, std::int64_t beforeMs, int limit, std::string& error)
{
    statement.reset();
    statement.bind(1, beforeMs);
    statement.bind(2, limit);
    if (statement.step() != SQLITE_DONE) {
        // The whole transaction is rolled back here, so trim() only has to return when it gets -1.
        Fail(error);
        return -1;
    }
    return sqlite3_changes(db_);
}

int StoreDatabase::trim(const TrimLimits& limits, std::string& error)
{
    // As a cut-off this lets practically every time through, so that the order and the limit alone
    // choose the oldest rows.
    constexpr std::int64_t Always = std::numeric_limits<std::int64_t>::max();
    if (!Exec("BEGIN IMMEDIATE", error))
        return -1;
    int deleted = 0;
    // Readings and events each get the full step limit, but only deleted readings count in the
    // result.
    if (limits.olderThanMs > 0) {
        deleted = DeleteRows(deleteOld_, limits.olderThanMs, limits.stepRows, error);
        if (deleted < 0 || DeleteRows(deleteOldEvents_, limits.olderThanMs, limits.stepRows, error) < 0)
            return -1;
    }
    // The size limit uses what the age limit left of the step: with stepRows 2000 and 500 rows
    // gone by age, at most 1500 more go. Used bytes are compared, not the file's size, since
    // deleting frees pages without shrinking the file; otherwise rows would keep going although
    // the data already fits.
    if (limits.maxBytes > 0 && deleted < limits.stepRows && usedBytes() > limits.maxBytes) {
        const int oldest = DeleteRows(deleteOld_, Always, limits.stepRows - deleted, error);
        if (oldest < 0)
            return -1;
        deleted += oldest;
        // Events before the oldest reading left go with it.
        SqliteStatement first(db_, "SELECT MIN(time_ms) FROM readings", error);
        // MIN over an empty table still gives one row, holding NULL. Without the type check it
        // would be read as time 0.
        if (first && first.step() == SQLITE_ROW && sqlite3_column_type(first.get(), 0) != SQLITE_NULL
            && DeleteRows(deleteOldEvents_, first.integer(0), limits.stepRows, error) < 0)
            return -1;
    }
    if (!Exec("COMMIT", error)) {
        Fail(error);
        return -1;
    }
    // Runs after the commit, when the pages freed by this step are on the free list. One call
    // gives back a limited number of pages, so a large file shrinks over several steps.
    if (limits.maxBytes > 0 && fileBytes() > limits.maxBytes && Pragma("freelist_count") > 0)
        Exec(("PRAGMA incremental_vacuum(" + std::to_string(VacuumPagesPerStep) + ")").c_str(), error);
    return deleted;
}

std::int64_t StoreDatabase::usedBytes()
{
    // With 1000 pages of 4096 bytes, 300 of them free, this gives 700 * 4096 = 2867200, while
    // fileBytes() gives 4096000.
    return (Pragma("page_count") - Pragma("freelist_count")) * Pragma("page_size");
}

std::int64_t StoreDatabase::fileBytes()
{
    return Pragma("page_count") * Pragma("page_size");
}
