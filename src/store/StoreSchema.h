#pragma once
// The reading store's tables: one SQLite database beside the history file
// (<history base>.db), written by the program, read by the exporter and the
// MQTT publisher's catch-up. Times are milliseconds since the epoch (UTC);
// the seven values are in the units of the monitor page, NULL where the
// report's field was unreadable.
//
// A report equal to the one before (same seven values and status bytes) is
// folded into that row: `repeats` counts the further reports, `last_ms` is
// the arrival of the last one. Reports are numbered from 1 in arrival order
// across restarts; a row holds the numbers `seq` .. `seq + repeats`.
namespace store_schema {

inline constexpr int Version = 1;

inline constexpr const char* CreateTables = R"sql(
CREATE TABLE IF NOT EXISTS readings(
    seq      INTEGER PRIMARY KEY,
    time_ms  INTEGER NOT NULL,
    last_ms  INTEGER NOT NULL,
    repeats  INTEGER NOT NULL DEFAULT 0,
    dc_voltage REAL, dc_current REAL, hf_current REAL, output_setting REAL,
    frequency REAL, temperature1 REAL, temperature2 REAL,
    status1  INTEGER NOT NULL,
    status2  INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS readings_time ON readings(time_ms);
CREATE TABLE IF NOT EXISTS events(
    id       INTEGER PRIMARY KEY,
    time_ms  INTEGER NOT NULL,
    kind     TEXT NOT NULL,
    text     TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS events_time ON events(time_ms);
)sql";

// The value columns in ReportValue order.
inline constexpr const char* ValueColumns[7] = {"dc_voltage", "dc_current",  "hf_current",  "output_setting",
                                                "frequency",  "temperature1", "temperature2"};

// Event kinds.
inline constexpr const char* KindPort = "port";        // opened, failed, lost, reopened
inline constexpr const char* KindSilence = "silence";  // unit silent, reports resumed
inline constexpr const char* KindAlarm = "alarm";      // alarm raise, clear, acknowledgement
inline constexpr const char* KindStatus = "status";    // status lamp changes
inline constexpr const char* KindRemark = "remark";    // the operator's remarks
inline constexpr const char* KindSystem = "system";    // every other system record

}  // namespace store_schema
