#pragma once
// The alarm states kept across a restart: a table of its own in the reading
// store's file, beside the readings and events and not part of their schema,
// so that a file made by an earlier version keeps working as it is: the
// table is made when missing and nothing else in the file changes.
//
//   alarm_states(name TEXT PRIMARY KEY, state TEXT NOT NULL,
//                raised_ms INTEGER NOT NULL, cleared_ms INTEGER, raises INTEGER NOT NULL)
//
// One row per alarm that is not normal: `state` is "raised", "acknowledged"
// (raised and acknowledged) or "cleared" (cleared, not acknowledged yet);
// times are milliseconds since the epoch (UTC), `cleared_ms` NULL while
// raised. Plain SQLite; failures come back with SQLite's text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct KeptAlarmRow {
    std::string name;
    std::string state;
    std::int64_t raisedMs = 0;
    std::optional<std::int64_t> clearedMs;
    int raises = 1;
};

enum class KeepResult {
    Kept,
    Busy,     // another writer holds the file: try again later
    NotYet,   // the reading store has not made the file and its tables yet
    Failed,
};

// The rows kept in the file at `path`; none when the file or the table is
// not there. False with `error` when the file cannot be read.
bool ReadKeptAlarms(const std::string& path, std::vector<KeptAlarmRow>& rows, std::string& error);

// Replaces the kept rows with `rows` in one transaction, making the table
// if it is missing. The file itself is left to the reading store, which
// makes it with settings that take effect only in a new file.
KeepResult KeepAlarms(const std::string& path, const std::vector<KeptAlarmRow>& rows, int busyTimeoutMs,
                      std::string& error);
