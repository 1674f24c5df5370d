// The recorder as both modes make it: the parts in their fixed order, the
// console and the store hearing the whole run, the stop's event included,
// because the store outlives the core's finish and goes before the core.
#include "app/Recorder.h"
#include "store/StoreReader.h"
#include "support/ExampleReports.h"
#include "trends/TrendRecorder.h"
#include "support/FakeCounter.h"
#include "support/FakeWallClock.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Reads the events back through a reader of its own, each as its kind, a space and its text, such
// as "remark checked". If the store cannot be opened, the expectation reports why and the list
// stays empty, so the caller's comparison fails too and nothing is read through a null reader.
std::vector<std::string> StoredTexts(const std::string& path)
{
    std::vector<std::string> texts;
    std::string error;
    auto reader = StoreReader::open(path, error);
    EXPECT_TRUE(reader) << error;
    if (reader)
        reader->forEachEvent(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredEvent& event) {
            texts.push_back(event.kind + " " + event.text);
            return true;
        });
    return texts;
}

// Settings naming a history file in `temp`, and so a store beside it.
void WriteHistorySettings(TempDir& temp)
{
    temp.write(QStringLiteral("quenmark.ini"),
               "[LogFile]\nLogName=" + temp.file(QStringLiteral("history.log")).toUtf8() + "\n");
}

} // namespace

TEST(Recorder, TheConsoleAndTheStoreHearTheWholeRunFromTheStartToTheStop)
{
    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    WriteHistorySettings(temp);
    std::FILE* console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    // Declared outside the block because the recorder, and with it the store that knows the path,
    // is gone when the events are read back.
    std::string storePath;
    {
        Recorder recorder({clock, counter, temp.file(QStringLiteral("quenmark.ini")), console});
        MonitorCore& core = recorder.core();
        core.LoadSettings();
        // After LoadSettings, since the settings decide whether there is a store, and before
        // Start, so that the "System Started" event is already heard.
        recorder.startRecording();
        ASSERT_NE(recorder.store(), nullptr);
        storePath = recorder.store()->path();
        core.Start();
        core.WriteRemark(QStringLiteral("checked"));
        core.Finish();
    }
    // The settings name no port, so the failed opening and its reason are part of the expected
    // run.
    EXPECT_EQ(StoredTexts(storePath), (std::vector<std::string>{"started System Started", "port_open_failed Comm Open Error Port.0",
                                                                "port_open_reason Port.0: names no device", "remark checked", "stopped System Stopped"}));
    // The stream was last written to, and C requires a repositioning before it is read. It also
    // puts the reading back at the first line.
    std::rewind(console);
    std::string said(4096, '\0');
    // Cuts the buffer to the bytes really read; otherwise the zeros filling up the 4096 would make
    // the comparison fail.
    said.resize(std::fread(said.data(), 1, said.size(), console));
    std::fclose(console);
    EXPECT_EQ(said, "quenmark: System Started [event 1]\nquenmark: Comm Open Error Port.0 (names no device) [event 2]\n"
                    "quenmark: Port.0: names no device [event 3]\n"
                    "quenmark: checked [event 4]\nquenmark: System Stopped [event 5]\n");
}

TEST(Recorder, WithoutAConsoleThereIsNone)
{
    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    temp.write(QStringLiteral("quenmark.ini"), "[Store]\nEnabled=0\n");
    // The fourth field, the console, is left out here, and console() is expected to be null for
    // it.
    Recorder recorder({clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
    recorder.core().LoadSettings();
    recorder.startRecording();
    EXPECT_EQ(recorder.console(), nullptr);
    EXPECT_EQ(recorder.store(), nullptr);
}

TEST(Recorder, TheTrendIsFilledFromTheStoreInTheBackgroundNotBeforeTheStart)
{
    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    WriteHistorySettings(temp);
    // One whole run of the program. The recorder is destroyed when the lambda returns, so the
    // second call starts on the store file the first one left.
    const auto run = [&](TrendRecorder* trend, const std::function<void(MonitorCore&)>& meanwhile) {
        Recorder recorder({clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
        MonitorCore& core = recorder.core();
        core.LoadSettings();
        recorder.startRecording(trend);
        core.Start();
        meanwhile(core);
        core.Finish();
    };
    run(nullptr, [](MonitorCore& core) { core.AssembleReceived(ExampleReport()); });
    const std::int64_t storedMs = clock.now.toMSecsSinceEpoch();
    // A minute later, so a sample stamped with the time of the second run could not pass for the
    // stored one.
    clock.now = clock.now.addSecs(60);

    // Lives outside the run, so its samples can be checked after the recorder is gone.
    TrendRecorder trend;
    run(&trend, [&](MonitorCore&) {
        // Handed over by the event loop only: the start has not waited.
        EXPECT_TRUE(trend.filling());
        EXPECT_TRUE(trend.model().empty());
        QElapsedTimer waited;
        waited.start();
        // Limited to ten seconds of real time, as the fake clock does not measure the wait. A
        // filling that never ends fails the check after the run instead of hanging the test.
        while (trend.filling() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    });
    EXPECT_FALSE(trend.filling());
    const auto volts = trend.model().samples(ReportValue::DcVoltage, 0, std::numeric_limits<std::int64_t>::max());
    // Stops the test here if the count is wrong, because the next lines index the first sample.
    ASSERT_EQ(volts.size(), 1u);
    EXPECT_EQ(volts[0].timeMs, storedMs);
    EXPECT_DOUBLE_EQ(volts[0].value, 220);
}
