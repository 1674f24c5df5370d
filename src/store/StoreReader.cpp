/*
 * Queries the store over one read-only SQLite connection and turns rows into plain structs. open()
 * refuses a schema that is too new; after that, rows are streamed to a callback, collected into a
 * vector, reduced to a single number, or summed up per second by SecondSums. Event queries look up
 * the schema version first, as it decides their columns. SQLite's message for a failed query is
 * kept in error_, which no lock guards.
 */
#include "store/StoreReader.h"

#include "history/LogRecord.h"
#include "store/SqliteStatement.h"
#include "store/StoreSchema.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// A writer's checkpoint or recovery may hold the file for a moment.
constexpr int BusyTimeoutMs = 2000;

// ReadingAt reads these by position, so a change of order or number here has to be made there too.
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
    // The seven values take columns 4 to 10, which is why the status bytes follow at 11 and 12.
    for (std::size_t i = 0; i < ReportValueCount; ++i)
        reading.values[i] = row.real(4 + static_cast<int>(i));
    reading.status1 = static_cast<std::uint8_t>(row.integer(11));
    reading.status2 = static_cast<std::uint8_t>(row.integer(12));
    return reading;
}

constexpr const char* EventsBetween = "WHERE time_ms >= ?1 AND time_ms < ?2 ORDER BY time_ms, id";
constexpr const char* EventsAfter = "WHERE id > ?1 ORDER BY id LIMIT ?2";

std::string EventQuery(const std::string& columns, const char* where)
{
    return "SELECT id, time_ms, " + columns + " FROM events " + where;
}

StoredEvent EventAt(const SqliteStatement& row)
{
    StoredEvent event{row.integer(0), row.integer(1), row.text(2), row.text(3), row.integer(4), row.text(5)};
    // NULL leaves the port unset, so that an event without a port is not taken for one with port
    // 0.
    if (sqlite3_column_type(row.get(), 6) != SQLITE_NULL)
        event.port = static_cast<int>(row.integer(6));
    event.user = row.text(7);
    return event;
}

std::int64_t SchemaVersion(sqlite3* db)
{
    std::string error;
    SqliteStatement query(db, "PRAGMA user_version", error);
    // A failed query gives 0 as well, the value SQLite keeps for a file that never set its
    // version; the error text is dropped.
    return query && query.step() == SQLITE_ROW ? query.integer(0) : 0;
}

// The columns after id and time_ms; a version-1 file the writer has not
// migrated yet reads as it will be. Asked each time, as the writer may
// migrate it meanwhile.
std::string EventColumns(sqlite3* db)
{
    // Both lists yield the same six columns in the same order, so EventAt needs no knowledge of
    // the version. Any version but 1 is read with the current names.
    if (SchemaVersion(db) == 1)
        return std::string(store_schema::KindOfVersion1) + ", text, NULL, NULL, " + store_schema::PortOfVersion1
               + ", NULL";
    return "kind, text, seq, name, port, user";
}

// Rows from the first with time_ms >= fromMs to the last with time_ms < toMs,
// in seq order: arrival order, read straight from the table, no sort.
constexpr const char* FirstSeqSql = "SELECT seq FROM readings WHERE time_ms >= ?1 ORDER BY time_ms LIMIT 1";
constexpr const char* LastSeqSql = "SELECT seq FROM readings WHERE time_ms < ?1 ORDER BY time_ms DESC LIMIT 1";
constexpr const char* SpanSql =
    "SELECT time_ms, last_ms, repeats, dc_voltage, dc_current, hf_current, output_setting, frequency, "
    "temperature1, temperature2 FROM readings WHERE seq BETWEEN ?1 AND ?2 ORDER BY seq";

// Sums up points (a report's time and values) second by second, handing
// each second over once the next one begins.
class SecondSums {
public:
    explicit SecondSums(const std::function<bool(const StoredSecond&)>& visit) : visit_(visit) {}

    bool add(std::int64_t timeMs, const ReportValues& values)
    {
        // Rounds down to the full second, also before the epoch: 1234 gives 1000, and -1 gives -1
        // - 999 = -1000, where a plain remainder would give 0.
        const std::int64_t second = timeMs - ((timeMs % 1000) + 1000) % 1000;
        // A point of another second closes the open one first. False means that the visitor wants
        // no more, and the new point is then not taken in.
        if (open_ && second != sum_.secondStartMs && !finish())
            return false;
        if (!open_) {
            sum_ = {second, values, values, values};
            open_ = true;
            return true;
        }
        for (std::size_t i = 0; i < ReportValueCount; ++i) {
            // fmin and fmax pass over an unreadable (NaN) value.
            sum_.low[i] = std::fmin(sum_.low[i], values[i]);
            sum_.high[i] = std::fmax(sum_.high[i], values[i]);
        }
        // Taken whole, so an unreadable value in the second's last report stays NaN here even when
        // low and high have numbers.
        sum_.last = values;
        return true;
    }
    bool finish()
    {
        open_ = false;
        return visit_(sum_);
    }
    bool open() const { return open_; }

private:
    // Held by reference: the function has to outlive this object, as forEachSecond's own parameter
    // does.
    const std::function<bool(const StoredSecond&)>& visit_;
    StoredSecond sum_;
    bool open_ = false;
};

}  // namespace

// No row and a failure both give nullopt; only error_ tells them apart, so a caller who needs to
// know clears it first.
std::optional<std::int64_t> StoreReader::SeqAt(const char* sql, std::int64_t timeMs)
{
    SqliteStatement query(db_.get(), sql, error_);
    if (!query)
        return std::nullopt;
    query.bind(1, timeMs);
    const int result = query.step();
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        Fail();
    return result == SQLITE_ROW ? std::optional(query.integer(0)) : std::nullopt;
}

void StoreReader::Close::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

std::optional<StoreReader> StoreReader::open(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (result != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails. Its message has to be read before
        // the handle is closed, and the handle still needs closing; closing a null one does
        // nothing.
        error = path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    // Set before the version is asked for, as that is the first read that can meet a locked file.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    const std::int64_t version = SchemaVersion(db);
    if (version > store_schema::Version) {
        error = path + ": " + store_schema::NewerSchemaError(version);
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    return StoreReader(db);
}

bool StoreReader::Fail()
{
    error_ = sqlite3_errmsg(db_.get());
    return false;
}

// A visitor that stops early counts as success; false is kept for SQLite errors. The statement
// stays open while the visitor runs, so a slow visitor holds its read snapshot and can keep a
// checkpoint from finishing.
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

template <typename Make>
auto StoreReader::RowsAfter(const std::string& sql, std::int64_t after, std::size_t limit, Make make)
    -> std::vector<decltype(make(std::declval<const SqliteStatement&>()))>
{
    std::vector<decltype(make(std::declval<const SqliteStatement&>()))> rows;
    SqliteStatement query(db_.get(), sql.c_str(), error_);
    if (!query)
        return rows;
    query.bind(1, after);
    query.bind(2, static_cast<std::int64_t>(limit));
    int result;
    while ((result = query.step()) == SQLITE_ROW)
        rows.push_back(make(query));
    if (result != SQLITE_DONE) {
        Fail();
        // Rows read before the error are thrown away, so that a caller cannot take a broken-off
        // result for a complete one.
        rows.clear();
    }
    return rows;
}

bool StoreReader::forEachReading(std::int64_t fromMs, std::int64_t toMs,
                                 const std::function<bool(const StoredReading&)>& visit)
{
    // Built once, unlike the event query, whose columns may change between calls. The seq keeps
    // reports of the same millisecond in arrival order.
    static const std::string sql = ReadingQuery("WHERE time_ms >= ?1 AND time_ms < ?2 ORDER BY time_ms, seq");
    return Stream(db_.get(), sql, fromMs, toMs, visit, ReadingAt, error_);
}

bool StoreReader::forEachEvent(std::int64_t fromMs, std::int64_t toMs,
                               const std::function<bool(const StoredEvent&)>& visit)
{
    return Stream(db_.get(), EventQuery(EventColumns(db_.get()), EventsBetween), fromMs, toMs, visit, EventAt, error_);
}

bool StoreReader::forEachSecond(std::int64_t fromMs, std::int64_t toMs,
                                const std::function<bool(const StoredSecond&)>& visit)
{
    // A folded row stands for its first and its last report: both are
    // points of the seconds they fall in.
    error_.clear();
    const auto first = SeqAt(FirstSeqSql, fromMs);
    const auto last = first ? SeqAt(LastSeqSql, toMs) : std::nullopt;
    // With error_ cleared above, an empty one means that there was just nothing to find, which is
    // success.
    if (!first || !last)
        return error_.empty();
    // A gap in the data needs no case of its own. With seq 1 at 1000 and seq 2 at 9000, the range
    // 3000 to 5000 gives first = 2 and last = 1, and BETWEEN 2 AND 1 finds no row.
    SqliteStatement span(db_.get(), SpanSql, error_);
    if (!span)
        return false;
    span.bind(1, *first);
    span.bind(2, *last);
    SecondSums sums(visit);
    ReportValues values;
    int result;
    while ((result = span.step()) == SQLITE_ROW) {
        const std::int64_t timeMs = span.integer(0), lastMs = span.integer(1);
        if (timeMs < fromMs || timeMs >= toMs)
            continue;  // the clock went back meanwhile
        for (std::size_t i = 0; i < ReportValueCount; ++i)
            values[i] = span.real(3 + static_cast<int>(i));
        // A row from 1200 to 3400 with repeats adds to the seconds 1000 and 3000, and 2000 gets no
        // entry; with toMs = 3000 only the first point counts. A false from add() is the visitor's
        // stop, not an error.
        if (!sums.add(timeMs, values) || (span.integer(2) > 0 && lastMs < toMs && !sums.add(lastMs, values)))
            return true;
    }
    if (result != SQLITE_DONE)
        return Fail();
    // No later point comes to close the last second, so it is handed over here. The visitor's
    // answer no longer matters.
    if (sums.open())
        sums.finish();
    return true;
}

std::vector<StoredReading> StoreReader::readingsAfter(std::int64_t afterSeq, std::size_t limit)
{
    static const std::string sql = ReadingQuery("WHERE seq > ?1 ORDER BY seq LIMIT ?2");
    return RowsAfter(sql, afterSeq, limit, ReadingAt);
}

std::optional<StoredReading> StoreReader::newestReading()
{
    static const std::string sql = ReadingQuery("WHERE seq > ?1 ORDER BY seq DESC LIMIT ?2");
    // RowsAfter needs a lower bound, and the smallest integer lets any real seq through; the
    // descending order with limit 1 then picks the newest row.
    std::vector<StoredReading> newest = RowsAfter(sql, std::numeric_limits<std::int64_t>::min(), 1, ReadingAt);
    return newest.empty() ? std::nullopt : std::optional(newest.front());
}

std::vector<StoredEvent> StoreReader::eventsAfter(std::int64_t afterId, std::size_t limit)
{
    return RowsAfter(EventQuery(EventColumns(db_.get()), EventsAfter), afterId, limit, EventAt);
}

bool StoreReader::made()
{
    // Asks SQLite's own table list, as a query on a missing readings table would fail to prepare.
    SqliteStatement query(db_.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'readings'", error_);
    return query && query.step() == SQLITE_ROW;
}

std::int64_t StoreReader::newestSeq()
{
    // A row with seq 40 and 3 repeats holds the reports 40 to 43, so the newest number is 43.
    return NumberOf("SELECT seq + repeats FROM readings ORDER BY seq DESC LIMIT 1");
}

std::int64_t StoreReader::newestEventSeq()
{
    // MAX gives one row even for an empty table, holding NULL. A version-1 file has no seq column,
    // so there the query cannot be prepared and NumberOf gives 0.
    return NumberOf("SELECT MAX(seq) FROM events");
}

std::int64_t StoreReader::NumberOf(const char* sql)
{
    SqliteStatement query(db_.get(), sql, error_);
    if (!query)
        return 0;
    const int result = query.step();
    if (result == SQLITE_ROW)
        return query.integer(0);
    if (result != SQLITE_DONE)
        Fail();
    return 0;
}

std::int64_t StoreReader::countReadingsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    SqliteStatement query(db_.get(), "SELECT COUNT(*) FROM readings WHERE time_ms >= ?1 AND time_ms < ?2", error_);
    if (!query)
        return -1;
    query.bind(1, fromMs);
    query.bind(2, toMs);
    // COUNT yields a row even when nothing matches, so a missing row here is an error. Folded
    // repeats are not counted: it counts rows, not reports.
    if (query.step() != SQLITE_ROW) {
        Fail();
        return -1;
    }
    return query.integer(0);
}

StoredNumbers NewestStoredNumbers(const std::string& path)
{
    std::string error;
    auto reader = StoreReader::open(path, error);
    // A file that cannot be opened looks the same as an empty store to the caller; the error text
    // ends here.
    if (!reader)
        return {};
    return {.reading = reader->newestSeq(), .event = reader->newestEventSeq()};
}

std::string StorePathFor(std::string_view historyLogName)
{
    return HistoryBaseName(historyLogName) + ".db";
}
