// The real program fed by the simulator through standby, heating and an
// alarm: the history holds each lamp's changes as alarm and status records,
// in the order the simulator's own state machine lit and darkened them.
#include "FirstAlarm.h"
#include "HistoryLog.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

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
