#pragma once
// Read-only access to the reading store while the program writes it (the
// store is in WAL mode, so readers never wait for the writer). Used by the
// exporter, the publisher's catch-up and the trend's refill at start.
// One reader per thread.
#include "report/ReportValues.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
class SqliteStatement;

struct StoredReading {
    std::int64_t seq = 0;     // number of the row's first report
    std::int64_t timeMs = 0;  // its arrival, milliseconds since the epoch
    std::int64_t lastMs = 0;  // arrival of the last report folded into the row
    int repeats = 0;          // further equal reports folded into the row
    ReportValues values{};    // NaN where the report's field was unreadable
    std::uint8_t status1 = 0, status2 = 0;
};

struct StoredEvent {
    std::int64_t id = 0;
    std::int64_t timeMs = 0;
    std::string kind;         // the event kind's name, "port_lost"; "unknown" for an old row not told
    std::string text;         // UTF-8
    std::int64_t seq = 0;     // the event's number; 0 for a row of a version-1 store
    std::string name;         // the alarm's or lamp's name; empty: none
    std::optional<int> port;  // the port's number, where the event has one
    std::string user;         // the operator, where the event has one; empty: none
};

// The seven values of one second: the range each value took (NaN where no
// readable value came in that second) and the second's last report's values.
struct StoredSecond {
    std::int64_t secondStartMs = 0;
    ReportValues low{}, high{}, last{};
};

class StoreReader {
public:
    // Opens an existing store read-only; nullopt with `error` set when that fails.
    static std::optional<StoreReader> open(const std::string& path, std::string& error);

    // Streams rows with fromMs <= time_ms < toMs, oldest first, never holding
    // them all in memory; the callback returns false to stop. Returns false
    // with error() set on an SQLite error.
    bool forEachReading(std::int64_t fromMs, std::int64_t toMs, const std::function<bool(const StoredReading&)>& visit);
    bool forEachEvent(std::int64_t fromMs, std::int64_t toMs, const std::function<bool(const StoredEvent&)>& visit);
    // Rows with fromMs <= time_ms < toMs summed up per second, oldest first,
    // a folded row counting at its first and, before toMs, its last time:
    // what a coarse view needs of a long stretch.
    bool forEachSecond(std::int64_t fromMs, std::int64_t toMs, const std::function<bool(const StoredSecond&)>& visit);

    // Up to `limit` rows with seq > afterSeq, in seq order (the publisher's
    // catch-up). Empty with error() set on an SQLite error.
    std::vector<StoredReading> readingsAfter(std::int64_t afterSeq, std::size_t limit);
    // The row with the highest seq; none in an empty store or on an error
    // (then with error() set).
    std::optional<StoredReading> newestReading();
    // Up to `limit` events stored after the one with `afterId`, in the
    // order they were stored (a follower's next look). Empty with error()
    // set on an SQLite error.
    std::vector<StoredEvent> eventsAfter(std::int64_t afterId, std::size_t limit);
    // The number of the newest report stored (its row's last repeat); 0 when
    // none is, or on an error.
    std::int64_t newestSeq();
    // The number of the newest event stored; 0 when none has one (a store
    // of the first schema numbers none), or on an error.
    std::int64_t newestEventSeq();
    // False until the writer's first commit has made the store's tables.
    bool made();
    // Rows with fromMs <= time_ms < toMs, for progress bars; -1 on an error.
    std::int64_t countReadingsBetween(std::int64_t fromMs, std::int64_t toMs);

    const std::string& error() const { return error_; }

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    explicit StoreReader(sqlite3* db) : db_(db) {}
    bool Fail();
    // Every row of `sql` with ?1 = `after` and ?2 = `limit`, made by `make`;
    // empty with error() set on an SQLite error.
    template <typename Make>
    auto RowsAfter(const std::string& sql, std::int64_t after, std::size_t limit, Make make)
        -> std::vector<decltype(make(std::declval<const SqliteStatement&>()))>;
    // The seq of the row a one-row query on timeMs finds; none without one.
    std::optional<std::int64_t> SeqAt(const char* sql, std::int64_t timeMs);
    // The first column of a one-row query; 0 without a row or on an error.
    std::int64_t NumberOf(const char* sql);

    std::unique_ptr<sqlite3, Close> db_;
    std::string error_;
};

// The newest report and event numbers in the store at `path`; 0 for what
// it holds none of or when it cannot be read.
struct StoredNumbers {
    std::int64_t reading = 0;
    std::int64_t event = 0;
};
StoredNumbers NewestStoredNumbers(const std::string& path);

// The store beside a history file: its base name + ".db".
std::string StorePathFor(std::string_view historyLogName);
