// The trend recorder on a real monitor core: every decoded report reaches
// the trend, whatever the page shows; alarm marks are kept in time order
// and within bounds.
#include "trends/TrendRecorder.h"

#include "monitor/CoreFixture.h"

#include <limits>

namespace {

// Connects a trend recorder to a monitor core as an observer, feeds the core received text and
// looks at what arrives in the recorder's model. The fixture's clock gives the reports their
// times, so a test moves it on by hand between two reports. Alarm marks need no core: they go
// straight in through markAlarm and come back by range from alarmMarks.
constexpr std::int64_t Whole = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::min();

class TrendRecorderOnACore : public CoreFixture {
protected:
    // The fixture's Start has to come first, as the switches and the observer are set on the core
    // it leaves behind.
    void StartRecording(bool analysis)
    {
        Start();
        core->Switches.analysis = analysis;
        // With this on, the page leaves out unchanged reports, which is the case where the trend
        // has to go on recording.
        core->Switches.changesOnly = true;
        core->addObserver(recorder);
    }

    std::vector<TrendSample> Voltages() const
    {
        return recorder.model().samples(ReportValue::DcVoltage, Never, Whole);
    }

    TrendRecorder recorder;
};

QStringList TextsOf(const std::vector<AlarmMark>& marks)
{
    QStringList texts;
    for (const AlarmMark& mark : marks)
        texts << mark.text;
    return texts;
}

} // namespace

TEST_F(TrendRecorderOnACore, EveryDecodedReportIsRecordedAtItsTimeShownOrNot)
{
    for (const bool analysis : {true, false}) {
        SCOPED_TRACE(analysis ? "analysis on" : "analysis off");
        // Empties the trend between the two passes, so that the counts of three hold for each.
        recorder = TrendRecorder();
        StartRecording(analysis);
        // Read before the clock moves: the reports belong at this time, one second and two seconds
        // after it.
        const std::int64_t first = clock.now.toMSecsSinceEpoch();
        core->AssembleReceived(ExampleReport());
        clock.now = clock.now.addSecs(1);
        core->AssembleReceived(ExampleReport());  // unchanged: the page leaves it out
        clock.now = clock.now.addSecs(1);
        core->AssembleReceived(OtherReport());

        const auto volts = Voltages();
        ASSERT_EQ(volts.size(), 3u);
        EXPECT_EQ(volts[0].timeMs, first);
        EXPECT_EQ(volts[2].timeMs, first + 2000);
        EXPECT_DOUBLE_EQ(volts[1].value, 220);
        EXPECT_DOUBLE_EQ(volts[2].value, 199);
        const auto temperatures = recorder.model().buckets(ReportValue::Temperature2, Never, Whole);
        // Reports a full second apart fall into different buckets wherever in a second the first
        // one lies.
        ASSERT_EQ(temperatures.size(), 3u);
        EXPECT_DOUBLE_EQ(temperatures[0].last, 40);
    }
}

TEST_F(TrendRecorderOnACore, ARefusedLineAddsNothing)
{
    StartRecording(true);
    core->AssembleReceived("2200451230500\n");
    // Not even a sample of unreadable values may come from a refused line.
    EXPECT_TRUE(recorder.model().empty());
}

TEST(TrendRecorder, AlarmMarksAreKeptInTimeOrderAndGivenByRange)
{
    TrendRecorder recorder;
    recorder.markAlarm(3000, "F. High");
    recorder.markAlarm(1000, "Water 1");
    recorder.markAlarm(2000, "FUSE");
    recorder.markAlarm(2000, "DC OCR");
    // Another alarm was marked at the same time in between, so comparing with the latest mark
    // alone would not find the repeat.
    recorder.markAlarm(2000, "FUSE");  // the same raise again

    EXPECT_EQ(TextsOf(recorder.alarmMarks(Never, Whole)), (QStringList{"Water 1", "FUSE", "DC OCR", "F. High"}));
    // Both ends belong to the range, and marks of the same millisecond keep the order in which
    // they came.
    EXPECT_EQ(TextsOf(recorder.alarmMarks(2000, 2999)), (QStringList{"FUSE", "DC OCR"}));
    EXPECT_TRUE(recorder.alarmMarks(3001, Whole).empty());
}

TEST(TrendRecorder, AlarmMarksOlderThanTheTrendOrBeyondTheirNumberGo)
{
    TrendRecorder recorder;
    recorder.markAlarm(0, "ALARM");
    recorder.markAlarm(TrendModel::BucketSpanMs, "Water 2");
    EXPECT_EQ(recorder.alarmMarks(Never, Whole).size(), 2u) << "exactly 8 hours old stays";
    // One millisecond later the first mark is over the limit and goes. The two that stay have the
    // same text but different times, so they are not taken for a repeat.
    recorder.markAlarm(TrendModel::BucketSpanMs + 1, "Water 2");
    EXPECT_EQ(TextsOf(recorder.alarmMarks(Never, Whole)), (QStringList{"Water 2", "Water 2"}));

    // A flapping alarm, raised every millisecond.
    for (std::size_t i = 0; i < TrendRecorder::MaxAlarmMarks + 5; ++i)
        recorder.markAlarm(TrendModel::BucketSpanMs + 2 + static_cast<std::int64_t>(i), "F. Low");
    const auto marks = recorder.alarmMarks(Never, Whole);
    // The two marks from before and the new ones are seven more than fit; the last time shows that
    // the newest are kept.
    ASSERT_EQ(marks.size(), TrendRecorder::MaxAlarmMarks);
    EXPECT_EQ(marks.back().timeMs, TrendModel::BucketSpanMs + 2 + TrendRecorder::MaxAlarmMarks + 4);
}
