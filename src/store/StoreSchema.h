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
//
// Version 2 keeps each event as the core made it: its kind's name
// ("port_lost"), its number, the alarm's or lamp's name, the port and the
// operator (a remark, an acknowledgement, a byte sent).
// Version 1 kept a coarse kind ("port", "alarm", ...) and the text alone;
// such a file is migrated in place at the writer's first start.
#include <string>

namespace store_schema {

inline constexpr int Version = 2;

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
    text     TEXT NOT NULL,
    seq      INTEGER,
    name     TEXT,
    port     INTEGER,
    user     TEXT
);
CREATE INDEX IF NOT EXISTS events_time ON events(time_ms);
)sql";

// The value columns in ReportValue order.
inline constexpr const char* ValueColumns[7] = {"dc_voltage", "dc_current",  "hf_current",  "output_setting",
                                                "frequency",  "temperature1", "temperature2"};

// A version-1 row's kind told from its coarse kind and its text, the
// history record's own; "unknown" where the text does not tell it. "Comm
// Open Complete" was both an open and a reopen: it becomes port_opened.
inline constexpr const char* KindOfVersion1 = R"sql(CASE
    WHEN kind = 'port' AND text LIKE 'Comm Open Complete%' THEN 'port_opened'
    WHEN kind = 'port' AND text LIKE 'Comm Open Error%' THEN 'port_open_failed'
    WHEN kind = 'port' AND text LIKE 'Comm Lost%' THEN 'port_lost'
    WHEN kind = 'silence' AND text LIKE 'No Report%' THEN 'silence'
    WHEN kind = 'silence' AND text = 'Report Resumed' THEN 'resumed'
    WHEN kind = 'alarm' AND text LIKE 'Alarm ON %' THEN 'alarm_raised'
    WHEN kind = 'alarm' AND text LIKE 'Alarm OFF %' THEN 'alarm_cleared'
    WHEN kind = 'alarm' AND text LIKE 'Alarm ACK %' THEN 'alarm_acknowledged'
    WHEN kind = 'status' AND text LIKE 'Status ON %' THEN 'status_on'
    WHEN kind = 'status' AND text LIKE 'Status OFF %' THEN 'status_off'
    WHEN kind = 'remark' THEN 'remark'
    WHEN kind = 'system' AND text = 'System Started' THEN 'started'
    WHEN kind = 'system' AND text = 'System Stopped' THEN 'stopped'
    ELSE 'unknown' END)sql";
// The port of a version-1 port row: the number after "Port.".
inline constexpr const char* PortOfVersion1 =
    "CASE WHEN kind = 'port' AND instr(text, 'Port.') > 0 THEN CAST(substr(text, instr(text, 'Port.') + 5) AS "
    "INTEGER) END";

// Run inside the writer's first transaction on a version-1 file: every row stays.
inline const std::string MigrateVersion1 = std::string(
    "ALTER TABLE events ADD COLUMN seq INTEGER;"
    "ALTER TABLE events ADD COLUMN name TEXT;"
    "ALTER TABLE events ADD COLUMN port INTEGER;"
    "ALTER TABLE events ADD COLUMN user TEXT;"
    "UPDATE events SET kind = ") + KindOfVersion1 + ", port = " + PortOfVersion1 + ";";

// What the writer and the reader say of a file they do not know.
inline std::string NewerSchemaError(long long version)
{
    return "made by a newer version of the program (schema " + std::to_string(version) + "; this one knows up to "
           + std::to_string(Version) + ")";
}

}  // namespace store_schema
