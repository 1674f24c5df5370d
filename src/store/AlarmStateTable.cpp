/*
 * Keeps the alarms that are not normal in a table inside the reading store's database and reads
 * them back. Both entry points open a connection of their own for the one call, ask HasTable
 * whether the table they depend on exists, and leave the closing to destructors. Reading copies
 * the rows into the caller's vector; keeping replaces the table's contents within one write
 * transaction, and errors after the connection is open pass through Failure, which ends that
 * transaction and sorts out the result.
 */
#include "store/AlarmStateTable.h"

#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace {

constexpr const char* CreateTableSql =
    "CREATE TABLE IF NOT EXISTS alarm_states(name TEXT PRIMARY KEY, state TEXT NOT NULL, "
    "raised_ms INTEGER NOT NULL, cleared_ms INTEGER, raises INTEGER NOT NULL)";
constexpr const char* InsertSql =
    "INSERT INTO alarm_states(name, state, raised_ms, cleared_ms, raises) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* SelectSql = "SELECT name, state, raised_ms, cleared_ms, raises FROM alarm_states";

struct CloseDatabase {
    // Takes a null handle too, and would put off the close while a statement is still live.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// An existing file only: SQLite would otherwise make an empty one.
Database Open(const std::string& path, int flags, int busyTimeoutMs, std::string& error)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Owned before the result is checked, because a failed open usually still hands back a
    // connection that must be closed.
    Database database(db);
    if (result != SQLITE_OK) {
        // The text is copied while the connection is still open; without a connection only the
        // result code can explain the failure.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return database;
}

// False with `error` empty when the table is not there.
bool HasTable(sqlite3* db, const char* name, std::string& error)
{
    // Callers read false with an empty text as "no such table", so a text left from an earlier
    // call would turn a missing table into an error.
    error.clear();
    SqliteStatement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", error);
    if (!query)
        return false;
    query.bindText(1, name);
    const int step = query.step();
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        error = sqlite3_errmsg(db);
    return step == SQLITE_ROW;
}

bool InsertRows(sqlite3* db, const std::vector<KeptAlarmRow>& rows, std::string& error)
{
    SqliteStatement insert(db, InsertSql, error);
    if (!insert)
        return false;
    for (const KeptAlarmRow& row : rows) {
        insert.reset();
        insert.bindText(1, row.name);
        insert.bindText(2, row.state);
        insert.bind(3, row.raisedMs);
        // reset() cleared the bindings, so leaving parameter 4 alone stores NULL. Without that
        // clearing, an alarm still raised would take over the cleared time of the row before it.
        if (row.clearedMs)
            insert.bind(4, *row.clearedMs);
        insert.bind(5, row.raises);
        // A name that occurs twice in `rows` breaks the primary key and ends here; the caller's
        // rollback then brings the earlier rows back.
        if (insert.step() != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return false;
        }
    }
    return true;
}

KeepResult Failure(sqlite3* db)
{
    // Read before the rollback, which would replace the connection's last error code.
    const int code = sqlite3_errcode(db);
    std::string ignored;
    // Autocommit is off only inside a transaction. It is on when BEGIN itself failed or SQLite has
    // already rolled back by itself.
    if (!sqlite3_get_autocommit(db))
        ExecSql(db, "ROLLBACK", ignored);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ? KeepResult::Busy : KeepResult::Failed;
}

}  // namespace

bool ReadKeptAlarms(const std::string& path, std::vector<KeptAlarmRow>& rows, std::string& error)
{
    rows.clear();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return true;
    constexpr int ReadWaitMs = 2000;  // once, at start: a checkpoint may hold the file a moment
    const Database db = Open(path, SQLITE_OPEN_READONLY, ReadWaitMs, error);
    if (!db)
        return false;
    // A missing table gives true with no rows, a failed query false.
    if (!HasTable(db.get(), "alarm_states", error))
        return error.empty();
    SqliteStatement select(db.get(), SelectSql, error);
    if (!select)
        return false;
    int step = SQLITE_ROW;
    while ((step = select.step()) == SQLITE_ROW) {
        KeptAlarmRow row{select.text(0), select.text(1), select.integer(2), std::nullopt,
                         static_cast<int>(select.integer(4))};
        // The type must be asked first: integer() turns NULL into 0, which would look like a real
        // time.
        if (sqlite3_column_type(select.get(), 3) != SQLITE_NULL)
            row.clearedMs = select.integer(3);
        rows.push_back(std::move(row));
    }
    // After a step error the rows read so far stay in `rows`, so only the return value tells
    // whether the list is complete.
    if (step == SQLITE_DONE)
        return true;
    error = sqlite3_errmsg(db.get());
    return false;
}

KeepResult KeepAlarms(const std::string& path, const std::vector<KeptAlarmRow>& rows, int busyTimeoutMs,
                      std::string& error)
{
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return KeepResult::NotYet;
    const Database db = Open(path, SQLITE_OPEN_READWRITE, busyTimeoutMs, error);
    if (!db)
        return KeepResult::Failed;
    // A commit that neither syncs nor checkpoints: the reading store's writer
    // does both, and this one runs beside the reception.
    if (!ExecSql(db.get(), "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0", error)
        || !ExecSql(db.get(), "BEGIN IMMEDIATE", error))
        return Failure(db.get());
    // Asked inside the immediate transaction, so no other writer can change the answer before the
    // commit.
    if (!HasTable(db.get(), "readings", error)) {
        if (!error.empty())
            return Failure(db.get());
        ExecSql(db.get(), "ROLLBACK", error);
        return KeepResult::NotYet;
    }
    // Deleting and inserting commit together: another connection sees the old set or the new one,
    // never a mixture. Empty `rows` leave an empty table.
    if (!ExecSql(db.get(), CreateTableSql, error) || !ExecSql(db.get(), "DELETE FROM alarm_states", error)
        || !InsertRows(db.get(), rows, error) || !ExecSql(db.get(), "COMMIT", error))
        return Failure(db.get());
    return KeepResult::Kept;
}
