// Start-up with a full store: from starting the program to its window shown
// and its port open. From the outside that is told by the first report of
// the line in its history: the window's event loop takes reports only once
// the window is shown and the port open, and the line is let through as
// soon as the history says the port is open. So the figure is an upper
// bound, by the few milliseconds of that hand-over.
#include "StartBench.h"

#include "BenchRun.h"
#include "HistoryFollower.h"
#include "store/StoreSchema.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t EightHoursMs = 8LL * 3600 * 1000;

void Exec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string error = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("the 8-hour store could not be made: " + error);
    }
}

// 29-byte reports back to back on 3,840 bytes a second up to a minute ago,
// each value wandering so that no two neighbours fold into one row; made by
// SQLite itself in one statement, which takes seconds, not the minutes the
// program would need to record them.
void WriteEightHoursAtLineRate(const std::filesystem::path& store)
{
    const std::int64_t endMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()
        - 60'000;
    const std::int64_t reports = 3840 * (EightHoursMs / 1000) / 29;
    sqlite3* db = nullptr;
    if (sqlite3_open(store.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("the 8-hour store could not be opened: " + store.string());
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed(db, sqlite3_close);
    Exec(db, "PRAGMA journal_mode = WAL");
    Exec(db, std::string("BEGIN;") + store_schema::CreateTables + "PRAGMA user_version = "
                 + std::to_string(store_schema::Version) + ";COMMIT;");
    const std::string start = std::to_string(endMs - EightHoursMs);
    Exec(db, "BEGIN;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
                 + std::to_string(reports)
                 + ") "
                   "INSERT INTO readings(seq, time_ms, last_ms, repeats, dc_voltage, dc_current, hf_current, "
                   "output_setting, frequency, temperature1, temperature2, status1, status2) "
                   "SELECT i + 1, "
                 + start + " + i * 29000 / 3840, " + start
                 + " + i * 29000 / 3840, 0, 200 + i % 41, 4.5 + (i % 7) / 10.0, 12.3, 50 + (i % 11) / 10.0, "
                   "20 + (i % 5) / 10.0, 35 + i % 3, 40, 15, 255 FROM n;"
                   "COMMIT;");
}

// Milliseconds from starting the program to its first report recorded.
double StartMilliseconds(const std::string& program, bool dashboard)
{
    MonitorFolder folder(program);
    folder.writeSettings(folder.settingsText({}));
    std::filesystem::path store = folder.historyName();
    WriteEightHoursAtLineRate(store.replace_extension(".db"));
    MonitorRun run(folder);
    if (!run.startSimulator({"--interval-ms", "7"}))
        throw std::runtime_error("the simulator made no line:\n" + run.diagnostics());
    const auto begin = Clock::now();
    run.startProgram(MonitorRun::Mode::Window,
                     dashboard ? std::vector<std::string>{"--dashboard"} : std::vector<std::string>{});
    if (!run.waitForPortOpened())
        throw std::runtime_error("quenmark never opened its port:\n" + run.diagnostics());
    run.relay().start(folder.simulatorLine().string(), LineRatePace);
    HistoryFollower follower(folder.historyFile());
    while (follower.csvRecords() < 1) {
        if (Clock::now() - begin > MonitorRun::Patience)
            throw std::runtime_error("quenmark recorded no report:\n" + run.diagnostics());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        follower.poll();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    stop(run);
    return ms;
}

void printStart(const std::string& name, double ms)
{
    print(name, ms, 0);
    std::printf("%s_target=%s (under 500 ms)\n", name.c_str(), ms < 500 ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

void measureStartWithEightHourStore(const std::string& program)
{
    printStart("window_start_ms_8h_store", StartMilliseconds(program, false));
    printStart("dashboard_start_ms_8h_store", StartMilliseconds(program, true));
}
