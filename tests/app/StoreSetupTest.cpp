// The reading store as the program sets it up keeps the alarm states: an
// alarm left raised at the end is raised again when the program starts on
// the same store.
#include "alarms/AlarmTracker.h"
#include "app/ReadingStoreSetup.h"
#include "monitor/CoreFixture.h"

namespace {

class StoreSetup : public ::testing::Test {
protected:
    // The program's order: core and tracker, settings, store, start.
    void StartProgram()
    {
        temp.write(QStringLiteral("quenmark.ini"),
                   "[LogFile]\nLogName=" + temp.file(QStringLiteral("history.log")).toUtf8() + "\n");
        core = std::make_unique<MonitorCore>(
            MonitorCore::Environment{clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
        tracker = std::make_unique<AlarmTracker>(*core);
        core->LoadSettings();
        store = StartReadingStore(*core, *tracker);
        core->Start();
    }
    void StopProgram()
    {
        core->Finish();
        store.reset();
        tracker.reset();
        core.reset();
    }

    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    std::unique_ptr<MonitorCore> core;
    std::unique_ptr<AlarmTracker> tracker;
    std::unique_ptr<ReadingStore> store;
};

} // namespace

TEST_F(StoreSetup, KeepsTheAlarmStatesAcrossARestart)
{
    StartProgram();  // no port: Comm Lost
    ASSERT_EQ(tracker->state(AlarmTracker::CommLost), AlarmState::RaisedUnacknowledged);
    tracker->acknowledgeAll();
    StopProgram();

    StartProgram();
    EXPECT_EQ(tracker->state(AlarmTracker::CommLost), AlarmState::RaisedAcknowledged);
    ASSERT_EQ(tracker->occurrences().size(), 1u);
    StopProgram();
}
