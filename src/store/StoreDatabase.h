#pragma once
// The writer's connection to the store file: made with its tables when it
// is missing, in WAL mode so that readers never wait, writing whole batches
// in one transaction and trimming the oldest rows in small steps. Plain
// SQLite; every call reports failure with SQLite's text instead of throwing.
#include "store/PendingRows.h"
#include "store/SqliteStatement.h"

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

struct sqlite3;

struct TrimLimits {
    std::int64_t olderThanMs = 0;  // rows before this go; 0: no age limit
    std::int64_t maxBytes = 0;     // the oldest rows go while the data is larger; 0: no size limit
    int stepRows = 2000;           // at most this many rows per step
};

class StoreDatabase {
public:
    static std::unique_ptr<StoreDatabase> open(const std::string& path, std::string& error);
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    // The path still names the file that was opened (its folder was not
    // removed, the file not replaced): writes would otherwise vanish.
    bool stillThere() const;

    // The first `rowCount` rows (inserted, or updated where the row of the
    // number is the same reading's) and the events, all or nothing.
    bool write(const std::deque<StoreRow>& rows, std::size_t rowCount, const std::deque<StoreEvent>& events,
               std::string& error);
    // One short step of retention; returns the rows deleted, -1 on an error.
    int trim(const TrimLimits& limits, std::string& error);
    // Pages in use and in the file, in bytes.
    std::int64_t usedBytes();
    std::int64_t fileBytes();

private:
    StoreDatabase(sqlite3* db, const std::string& path);
    bool Prepare(std::string& error);
    bool Exec(const char* sql, std::string& error);
    std::int64_t Pragma(const char* name);
    int DeleteRows(SqliteStatement& statement, std::int64_t beforeMs, int limit, std::string& error);
    bool Fail(std::string& error);

    sqlite3* db_;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    SqliteStatement insertRow_, insertEvent_, deleteOld_, deleteOldEvents_;
};
