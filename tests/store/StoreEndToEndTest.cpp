// The real program, with its window and headless, keeps every report of the
// simulated unit in the store beside its history, and none with the store
// switched off.
#include "HistoryLog.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>

namespace {

using Mode = MonitorRun::Mode;
constexpr int Count = 300;

// What the store file says, reduced to the figures the tests compare.
struct StoreContents {
    std::int64_t reports = 0;  // rows and their repeats
    std::int64_t lastReport = 0;
    // Also true of an empty table, so the tests check the number of reports beside it.
    bool contiguous = true;
    std::vector<std::string> portEvents;
};

// Result codes are not looked at: a file that cannot be read leaves `reports` at 0, which fails
// the comparison with Count.
StoreContents Read(const std::filesystem::path& path)
{
    StoreContents contents;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT seq, repeats FROM readings ORDER BY seq", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
        const std::int64_t seq = sqlite3_column_int64(query, 0), repeats = sqlite3_column_int64(query, 1);
        // A row has to start right after the last report the row before it covers. Row 1 with 2
        // repeats sets lastReport to 3, so the next must be 4; as lastReport starts at 0, the
        // first must be 1.
        contents.contiguous = contents.contiguous && seq == contents.lastReport + 1;
        contents.reports += repeats + 1;
        contents.lastReport = seq + repeats;
    }
    sqlite3_finalize(query);
    sqlite3_prepare_v2(db, "SELECT text FROM events WHERE kind LIKE 'port%' ORDER BY id", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW)
        contents.portEvents.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return contents;
}

// `Count` reports through the program; ended by SIGTERM once its history
// holds them all.
void RecordStream(MonitorFolder& folder, Mode mode, bool readingStore)
{
    MonitorFolder::Options options;
    options.changesOnly = false;  // a CSV record for every report
    options.readingStore = readingStore;
    folder.writeSettings(folder.settingsText(options) + "[Alarm]\nSilenceSeconds=0\n");
    MonitorRun run(folder);
    ASSERT_TRUE(run.startSimulator({"--count", std::to_string(Count), "--interval-ms", "5", "--random-start", "7"}))
        << run.diagnostics();
    ASSERT_TRUE(run.startMonitor({}, mode)) << run.diagnostics();
    ASSERT_TRUE(run.waitForSimulator()) << run.diagnostics();
    // The simulator's end only shows that everything was sent. The history's count shows that the
    // program has taken it in, so SIGTERM cannot cut off reports still on their way.
    ASSERT_TRUE(run.waitForHistory([](const HistoryLog& log) {
        return log.count(HistoryRecord::Received, HistoryRecord::CsvCode) >= Count;
    })) << run.diagnostics();
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();
}

// Runs each test once per mode, with the window and headless.
class StoreEndToEnd : public ::testing::TestWithParam<Mode> {};

TEST_P(StoreEndToEnd, EveryReportIsKeptInTheStoreBesideTheHistory)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    RecordStream(folder, GetParam(), true);
    const StoreContents contents = Read(folder.path() / "history.db");
    EXPECT_EQ(contents.reports, Count);
    EXPECT_EQ(contents.lastReport, Count);
    EXPECT_TRUE(contents.contiguous);
    // The whole list is compared, so a failed opening or a second one would show as a further
    // entry.
    EXPECT_EQ(contents.portEvents, std::vector<std::string>{"Comm Open Complete Port.1"});
}

TEST_P(StoreEndToEnd, NoStoreIsMadeWhenItIsSwitchedOff)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    RecordStream(folder, GetParam(), false);
    // Looked for after the program has ended, so a file made only on the way out would be found
    // too.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "history.db"));
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreEndToEnd, ::testing::Values(Mode::Window, Mode::Headless),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             // Becomes the last part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return info.param == Mode::Window ? "Window" : "Headless";
                         });

}  // namespace
