#include "store/StoreReader.h"

#include "history/LogRecord.h"
#include "store/SqliteStatement.h"
#include "store/StoreSchema.h"

#include <sqlite3.h>

namespace {

// A writer's checkpoint or recovery may hold the file for a moment.
constexpr int BusyTimeoutMs = 2000;

constexpr const char* ReadingColumns =
    "seq, time_ms, last_ms, repeats, dc_voltage, dc_current, hf_current, output_setting, "
    "frequency, temperature1, temperature2, status1, status2";

std::string ReadingQuery(const char* where)
{
    return std::string("SELECT ") + ReadingColumns + " FROM readings " + where;
}

StoredReading ReadingAt(const SqliteStatement& row)
{
    StoredReading reading;
    reading.seq = row.integer(0);
    reading.timeMs = row.integer(1);
    reading.lastMs = row.integer(2);
    reading.repeats = static_cast<int>(row.integer(3));
    for (std::size_t i = 0; i < ReportValueCount; ++i)
        reading.values[i] = row.real(4 + static_cast<int>(i));
    reading.status1 = static_cast<std::uint8_t>(row.integer(11));
    reading.status2 = static_cast<std::uint8_t>(row.integer(12));
    return reading;
}

// A folded row stands for its first and its last report: both are points
// of the seconds they fall in. The last value of a second is the latest
// point's (a lone max() aggregate picks the row its bare columns come from).
std::string SecondQuery()
{
    std::string values, lows, highs, lasts;
    for (int i = 0; i < 7; ++i) {
        const std::string v = "v" + std::to_string(i);
        values += std::string(", ") + store_schema::ValueColumns[i];
        lows += ", MIN(" + v + ")";
        highs += ", MAX(" + v + ")";
        lasts += ", lasts." + v;
    }
    return "WITH points(t, v0, v1, v2, v3, v4, v5, v6) AS ("
           "SELECT time_ms" + values + " FROM readings WHERE time_ms >= ?1 AND time_ms < ?2 "
           "UNION ALL SELECT last_ms" + values + " FROM readings "
           "WHERE time_ms >= ?1 AND time_ms < ?2 AND repeats > 0 AND last_ms < ?2), "
           "ranges AS (SELECT t / 1000 AS s" + lows + highs + " FROM points GROUP BY s), "
           "lasts AS (SELECT t / 1000 AS s, MAX(t), v0, v1, v2, v3, v4, v5, v6 FROM points GROUP BY s) "
           "SELECT ranges.*" + lasts + " FROM ranges JOIN lasts USING (s) ORDER BY s";
}

StoredSecond SecondAt(const SqliteStatement& row)
{
    StoredSecond second;
    second.secondStartMs = row.integer(0) * 1000;
    for (std::size_t i = 0; i < ReportValueCount; ++i) {
        second.low[i] = row.real(1 + static_cast<int>(i));
        second.high[i] = row.real(1 + static_cast<int>(ReportValueCount + i));
        second.last[i] = row.real(1 + static_cast<int>(2 * ReportValueCount + i));
    }
    return second;
}

}  // namespace

void StoreReader::Close::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

std::optional<StoreReader> StoreReader::open(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (result != SQLITE_OK) {
        error = path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return StoreReader(db);
}

bool StoreReader::Fail()
{
    error_ = sqlite3_errmsg(db_.get());
    return false;
}

template <typename Row, typename Make>
static bool Stream(sqlite3* db, const std::string& sql, std::int64_t fromMs, std::int64_t toMs,
                   const std::function<bool(const Row&)>& visit, Make make, std::string& error)
{
    SqliteStatement query(db, sql.c_str(), error);
    if (!query)
        return false;
    query.bind(1, fromMs);
    query.bind(2, toMs);
    int result;
    while ((result = query.step()) == SQLITE_ROW)
        if (!visit(make(query)))
            return true;
    if (result != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool StoreReader::forEachReading(std::int64_t fromMs, std::int64_t toMs,
                                 const std::function<bool(const StoredReading&)>& visit)
{
    static const std::string sql = ReadingQuery("WHERE time_ms >= ?1 AND time_ms < ?2 ORDER BY time_ms, seq");
    return Stream(db_.get(), sql, fromMs, toMs, visit, ReadingAt, error_);
}

bool StoreReader::forEachEvent(std::int64_t fromMs, std::int64_t toMs,
                               const std::function<bool(const StoredEvent&)>& visit)
{
    static const std::string sql =
        "SELECT id, time_ms, kind, text FROM events WHERE time_ms >= ?1 AND time_ms < ?2 ORDER BY time_ms, id";
    const auto make = [](const SqliteStatement& row) {
        return StoredEvent{row.integer(0), row.integer(1), row.text(2), row.text(3)};
    };
    return Stream(db_.get(), sql, fromMs, toMs, visit, make, error_);
}

bool StoreReader::forEachSecond(std::int64_t fromMs, std::int64_t toMs,
                                const std::function<bool(const StoredSecond&)>& visit)
{
    static const std::string sql = SecondQuery();
    return Stream(db_.get(), sql, fromMs, toMs, visit, SecondAt, error_);
}

std::vector<StoredReading> StoreReader::readingsAfter(std::int64_t afterSeq, std::size_t limit)
{
    static const std::string sql = ReadingQuery("WHERE seq > ?1 ORDER BY seq LIMIT ?2");
    std::vector<StoredReading> rows;
    SqliteStatement query(db_.get(), sql.c_str(), error_);
    if (!query)
        return rows;
    query.bind(1, afterSeq);
    query.bind(2, static_cast<std::int64_t>(limit));
    int result;
    while ((result = query.step()) == SQLITE_ROW)
        rows.push_back(ReadingAt(query));
    if (result != SQLITE_DONE) {
        Fail();
        rows.clear();
    }
    return rows;
}

std::int64_t StoreReader::countReadingsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    SqliteStatement query(db_.get(), "SELECT COUNT(*) FROM readings WHERE time_ms >= ?1 AND time_ms < ?2", error_);
    if (!query)
        return -1;
    query.bind(1, fromMs);
    query.bind(2, toMs);
    if (query.step() != SQLITE_ROW) {
        Fail();
        return -1;
    }
    return query.integer(0);
}

std::string StorePathFor(std::string_view historyLogName)
{
    return HistoryBaseName(historyLogName) + ".db";
}
