// The real program fed by the simulator through standby, heating and an
// alarm: the history holds each lamp's changes as alarm and status records,
// in the order the simulator's own state machine lit and darkened them.
#include "HistoryLog.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"
#include "UnitState.h"
#include "alarms/AlarmTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A lamp is lit while its status bit is 0, but for the alarm lamp (bit 1 of
// the first byte), which is lit while its bit is 1.
std::array<bool, 16> LitLamps(const UnitReading& reading)
{
    std::array<bool, 16> lit{};
    for (int bit = 0; bit < 8; ++bit) {
        const bool set1 = (reading.status1 >> bit) & 1;
        lit[static_cast<std::size_t>(bit)] = bit == 1 ? set1 : !set1;
        lit[static_cast<std::size_t>(8 + bit)] = !((reading.status2 >> bit) & 1);
    }
    return lit;
}

// The simulated unit's reports for one random start: how many it takes to
// get through the first alarm and back to standby, and the records the
// lamps' changes must leave on the way (every lamp dark before the first).
struct AlarmRun {
    long long reports = 0;
    std::vector<std::string> records;
};

std::optional<AlarmRun> FirstAlarm(std::uint64_t randomStart, int settingPercent, long long limit)
{
    UnitState unit(randomStart, settingPercent);
    AlarmRun run;
    std::array<bool, 16> before{};
    bool alarmSeen = false;
    while (run.reports < limit) {
        const auto lit = LitLamps(unit.next());
        ++run.reports;
        for (std::size_t lamp = 0; lamp < lit.size(); ++lamp) {
            const auto& info = AlarmTracker::Lamps()[lamp];
            if (lit[lamp] != before[lamp])
                run.records.push_back(std::string(info.alarm ? "Alarm " : "Status ") + (lit[lamp] ? "ON " : "OFF ")
                                      + info.name);
        }
        before = lit;
        alarmSeen = alarmSeen || unit.phase() == UnitState::Phase::Alarm;
        if (alarmSeen && unit.phase() != UnitState::Phase::Alarm)
            return run;
    }
    return std::nullopt;
}

// The random start among the first few whose alarm comes soonest, so the
// run stays short.
std::pair<std::uint64_t, AlarmRun> QuickestAlarm(int settingPercent)
{
    std::pair<std::uint64_t, AlarmRun> best{0, {}};
    for (std::uint64_t start = 1; start <= 200; ++start) {
        const auto run = FirstAlarm(start, settingPercent, 400);
        if (run && (best.second.reports == 0 || run->reports < best.second.reports))
            best = {start, *run};
    }
    return best;
}

std::vector<std::string> LampRecords(const HistoryLog& log)
{
    std::vector<std::string> texts;
    for (const auto& record : log.records()) {
        const bool lampRecord = record.text.rfind("Alarm ", 0) == 0 || record.text.rfind("Status ", 0) == 0;
        if (record.is(HistoryRecord::System, 0) && lampRecord)
            texts.push_back(record.text);
    }
    return texts;
}

} // namespace

TEST(AlarmEndToEnd, EachLampChangeOfTheSimulatedUnitIsRecordedInTheOrderItHappened)
{
    constexpr int SettingPercent = 50;
    const auto [randomStart, expected] = QuickestAlarm(SettingPercent);
    ASSERT_GT(expected.reports, 0) << "some random start reaches an alarm";
    ASSERT_NE(std::find(expected.records.begin(), expected.records.end(), "Alarm ON ALARM"), expected.records.end());

    MonitorFolder folder(QUENMARK_EXECUTABLE);
    folder.writeSettings(folder.settingsText({}) + "[Alarm]\nSilenceSeconds=0\n");
    MonitorRun run(folder);
    // Every phase lasts at least ten reports: at this pace no lamp changes
    // twice within a second, so no change is folded into a summary.
    const std::vector<std::string> simulator{"--count", std::to_string(expected.reports), "--interval-ms", "150",
                                             "--random-start", std::to_string(randomStart),
                                             "--setting", std::to_string(SettingPercent)};
    ASSERT_TRUE(run.startSimulator(simulator)) << run.diagnostics();
    ASSERT_TRUE(run.startMonitor({}, MonitorRun::Mode::Headless)) << run.diagnostics();
    ASSERT_TRUE(run.waitForSimulator()) << run.diagnostics();
    const long long reports = expected.reports;
    EXPECT_TRUE(run.waitForHistory([reports](const HistoryLog& log) {
        return log.count(HistoryRecord::Received, HistoryRecord::CsvCode) >= reports;
    })) << run.diagnostics();
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();

    EXPECT_EQ(LampRecords(run.history()), expected.records) << "random start " << randomStart;
}
