// The link's alarms: a lost port ("Comm Lost") and a silent unit ("No
// Report") latch and are acknowledged like the lamps, from the core's
// notices and on the real receive road, and leave only the core's records
// and the acknowledgements in the history.
#include "alarms/TrackerFixture.h"
#include "support/PseudoTerminal.h"
#include "support/ToldEvent.h"

#include <QFile>
#include <vector>

namespace {

using State = AlarmState;

enum class Act { Lost, OpenFailed, Opened, Reopened, Silent, Report, Acknowledge };

// The state and the records are both checked right after the act, so the records are just those
// this one step adds.
struct Step {
    Act act;
    State after;
    QStringList records;  // the tracker's records, with their kind
};

// The alarm given here is the one whose state is checked and also the only one an Acknowledge step
// touches. Other alarms raised on the way, such as Comm Lost in a silence sequence, are left
// waiting.
struct Sequence {
    const char* name;
    int alarm;
    std::vector<Step> steps;
};

const QString AckCommLost = QStringLiteral("alarm Alarm ACK Comm Lost");
const QString AckNoReport = QStringLiteral("alarm Alarm ACK No Report");

// An alarm goes Normal only when it is both over and acknowledged, in either order. A second
// failure leaves an acknowledged alarm acknowledged, whereas a loss after an unacknowledged clear
// raises it again. A report does not end Comm Lost, and an opened port does not end No Report. The
// table copies the two strings above, so they must stay defined before it.
const Sequence Sequences[] = {
    {"ALostPortIsRaisedUntilItIsOpenAgain",
     AlarmTracker::CommLost,
     {{Act::Lost, State::RaisedUnacknowledged, {}},
      {Act::Reopened, State::ClearedUnacknowledged, {}},
      {Act::Acknowledge, State::Normal, {AckCommLost}}}},
    {"AFailedOpeningRaisesItAndAnOpeningEndsItOnceAcknowledged",
     AlarmTracker::CommLost,
     {{Act::OpenFailed, State::RaisedUnacknowledged, {}},
      {Act::Acknowledge, State::RaisedAcknowledged, {AckCommLost}},
      {Act::OpenFailed, State::RaisedAcknowledged, {}},
      {Act::Opened, State::Normal, {}},
      {Act::Acknowledge, State::Normal, {}}}},
    {"LostAgainBeforeAcknowledgedIsRaisedAgain",
     AlarmTracker::CommLost,
     {{Act::Lost, State::RaisedUnacknowledged, {}},
      {Act::Opened, State::ClearedUnacknowledged, {}},
      {Act::Lost, State::RaisedUnacknowledged, {}},
      {Act::Report, State::RaisedUnacknowledged, {}},
      {Act::Acknowledge, State::RaisedAcknowledged, {AckCommLost}},
      {Act::Reopened, State::Normal, {}}}},
    {"ASilentUnitIsRaisedUntilTheNextReport",
     AlarmTracker::NoReport,
     {{Act::Silent, State::RaisedUnacknowledged, {}},
      {Act::Report, State::ClearedUnacknowledged, {}},
      {Act::Report, State::ClearedUnacknowledged, {}},
      {Act::Acknowledge, State::Normal, {AckNoReport}}}},
    {"AnAcknowledgedSilenceEndsWithTheNextReport",
     AlarmTracker::NoReport,
     {{Act::Silent, State::RaisedUnacknowledged, {}},
      {Act::Acknowledge, State::RaisedAcknowledged, {AckNoReport}},
      {Act::Report, State::Normal, {}}}},
    {"APortLostAndOpenedLeavesTheSilenceRaised",
     AlarmTracker::NoReport,
     {{Act::Report, State::Normal, {}},
      {Act::Silent, State::RaisedUnacknowledged, {}},
      {Act::Lost, State::RaisedUnacknowledged, {}},
      {Act::Reopened, State::RaisedUnacknowledged, {}},
      {Act::Report, State::ClearedUnacknowledged, {}}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Sequence; without it a failing parameter would be printed as raw bytes.
void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

// TrackerFixture already is a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second ::testing::Test base.
class LinkAlarmSequences : public TrackerFixture, public ::testing::WithParamInterface<Sequence> {
protected:
    void Do(Act act, int alarm)
    {
        switch (act) {
        case Act::Lost: return Tell(Listener(), EventKind::PortLost, 1);
        case Act::OpenFailed: return Tell(Listener(), EventKind::PortOpenFailed, 1);
        case Act::Opened: return Tell(Listener(), EventKind::PortOpened, 1);
        case Act::Reopened: return Tell(Listener(), EventKind::PortReopened, 1);
        case Act::Silent: return Tell(Listener(), EventKind::Silence);
        case Act::Report: return Show(ms_ += 1000, {});
        case Act::Acknowledge:
            // Searches by alarm because acknowledge takes a list index. Finished entries of the
            // alarm are met as well and must give no record, as the last step of the second
            // sequence expects.
            for (std::size_t i = 0; i < tracker->occurrences().size(); ++i)
                if (tracker->occurrences()[i].alarm == alarm)
                    tracker->acknowledge(i);
            return;
        }
    }

    std::int64_t ms_ = 0;
};

} // namespace

TEST_P(LinkAlarmSequences, GiveTheirStatesAndOnlyTheAcknowledgementsAsRecords)
{
    const Sequence& sequence = GetParam();
    Track();
    // Discards the events of the start, so that step 1 is compared with its own events only.
    NewAlarmEvents();
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const Step& step = sequence.steps[i];
        Do(step.act, sequence.alarm);
        EXPECT_EQ(tracker->state(sequence.alarm), step.after);
        EXPECT_EQ(NewAlarmEvents(), step.records);
        // The events carry a kind prefix that the history lacks. The replacement is
        // case-sensitive, so "alarm Alarm ACK Comm Lost" becomes "Alarm ACK Comm Lost".
        QStringList inHistory = step.records;
        inHistory.replaceInStrings(QStringLiteral("alarm "), QString());
        EXPECT_EQ(NewRecords(), inHistory);
    }
}

// The sequence names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Link, LinkAlarmSequences, ::testing::ValuesIn(Sequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkAlarms, AreNamedAfterTheLampsAndAreAlarms)
{
    EXPECT_STREQ(AlarmTracker::AlarmName(AlarmTracker::CommLost), "Comm Lost");
    EXPECT_STREQ(AlarmTracker::AlarmName(AlarmTracker::NoReport), "No Report");
    EXPECT_STREQ(AlarmTracker::AlarmName(LampNamed("F. High")), "F. High");
}

TEST_F(TrackerFixture, ARaiseAgainBeforeAcknowledgedIsOneOccurrenceOfTheLinkAlarm)
{
    Track();
    Tell(Listener(), EventKind::PortLost, 1);
    Tell(Listener(), EventKind::PortReopened, 1);
    Tell(Listener(), EventKind::PortLost, 1);
    ASSERT_EQ(tracker->occurrences().size(), 1u);
    EXPECT_EQ(tracker->occurrences()[0].alarm, AlarmTracker::CommLost);
    EXPECT_EQ(tracker->occurrences()[0].raises, 2);
    // Lost, reopened and lost again each change the state and signal it, though only two of the
    // three count as raises.
    EXPECT_EQ(changes, 3);
    Tell(Listener(), EventKind::Silence);
    EXPECT_EQ(tracker->unacknowledgedCount(), 2u);
}

// The port lost and back, the unit silent and back, on a pseudo-terminal:
// the history keeps the core's own records as they always were, and the
// acknowledgements follow.
TEST_F(TrackerFixture, ALostPortAndASilentUnitAreAlarmsOnTheRealRoad)
{
    // The settings name this link rather than the terminal, so that the same port can come back
    // with another terminal behind it.
    const QString link = temp.file(QStringLiteral("unit-line"));
    auto first = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(QFile::link(QString::fromStdString(first->slavePath()), link));
    Track("[Devices]\nCOM3=" + link.toUtf8()
          + "\n[Port]\nComm=3\n[Debug]\nRDD=0\nRDM=0\n[SYSTEM]\nCSV-DATA=0\n[LogFile]\nData_Log=0\n");
    ASSERT_TRUE(core->PortOpened());
    EXPECT_EQ(tracker->state(AlarmTracker::CommLost), State::Normal);

    AdvanceSeconds(5);
    core->Tick();
    EXPECT_EQ(tracker->state(AlarmTracker::NoReport), State::RaisedUnacknowledged);
    core->AssembleReceived(ExampleReport());
    EXPECT_EQ(tracker->state(AlarmTracker::NoReport), State::ClearedUnacknowledged);

    first->closeMaster();
    // Closing the master end hangs up the line, but the core need not have noticed when that call
    // returns, so the test waits for it.
    ASSERT_TRUE(WaitFor([this] { return !core->PortOpened(); }));
    EXPECT_EQ(tracker->state(AlarmTracker::CommLost), State::RaisedUnacknowledged);
    // QFile::link does not replace an existing name, so the old link has to go before the second
    // terminal can take its place. The Tick then reopens the port.
    QFile::remove(link);
    first.reset();
    PseudoTerminal second;
    ASSERT_TRUE(QFile::link(QString::fromStdString(second.slavePath()), link));
    core->Tick();
    ASSERT_TRUE(core->PortOpened());
    EXPECT_EQ(tracker->state(AlarmTracker::CommLost), State::ClearedUnacknowledged);

    // Acknowledged in list order: No Report was raised first, so its record precedes that of Comm
    // Lost. The raises and clears themselves appear only in the core's words, such as "Comm Lost
    // Port.3".
    tracker->acknowledgeAll();
    EXPECT_EQ(tracker->unacknowledgedCount(), 0u);
    EXPECT_EQ(HistoryTexts().join(QLatin1Char('|')).toStdString(),
              "System Started|Comm Open Complete Port.3|No Report 5s|Report Resumed|Status ON Ready|Status ON Heat ON|"
              "Status ON Heat Ready|Comm Lost Port.3|Comm Open Complete Port.3|Alarm ACK No Report|"
              "Alarm ACK Comm Lost");
}

TEST_F(TrackerFixture, ARetriedOpeningThatFailsRaisesCommLostUntilThePortAppears)
{
    const QString link = temp.file(QStringLiteral("late-line"));
    Track("[Devices]\nCOM4=" + link.toUtf8() + "\n[Port]\nComm=4\n");
    ASSERT_FALSE(core->PortOpened());
    // Track starts the core before it makes the tracker, so a failure during the start comes too
    // early to be heard; this attempt gives the tracker one to hear.
    EXPECT_FALSE(core->OpenCommPort());
    EXPECT_EQ(tracker->state(AlarmTracker::CommLost), State::RaisedUnacknowledged);

    PseudoTerminal line;
    ASSERT_TRUE(QFile::link(QString::fromStdString(line.slavePath()), link));
    core->Tick();
    ASSERT_TRUE(core->PortOpened());
    EXPECT_EQ(tracker->state(AlarmTracker::CommLost), State::ClearedUnacknowledged);
}

// What a restart hands back: only alarms that were not Normal, oldest
// first, each alarm once, and none the tracker follows already.
TEST_F(TrackerFixture, RestoredOccurrencesAreTheWaitingAlarmsOldestFirst)
{
    Track();
    Tell(Listener(), EventKind::Silence);  // followed already: a kept No Report is left out
    const int fHigh = LampNamed("F. High");
    const int water1 = LampNamed("Water 1");
    const auto at = [this](std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(StartMs() - ms); };
    // Two of the six are taken. FUSE is Normal, Heat ON is a status lamp, No Report is followed
    // already, and the F. High from 8000 ms back repeats the one from 9000. Ids are given anew
    // after No Report's 1: the older F. High gets 2 and Water 1 gets 3, although it is passed
    // first. F. High's count of 0 becomes 1.
    tracker->restore({
        {water1, at(1000), at(500), AlarmState::ClearedUnacknowledged, 3, 0},
        {fHigh, at(9000), std::nullopt, AlarmState::RaisedAcknowledged, 0, 0},
        {fHigh, at(8000), std::nullopt, AlarmState::RaisedUnacknowledged, 1, 0},
        {LampNamed("FUSE"), at(7000), at(6000), AlarmState::Normal, 1, 0},
        {LampNamed("Heat ON"), at(7000), std::nullopt, AlarmState::RaisedUnacknowledged, 1, 0},
        {AlarmTracker::NoReport, at(7000), std::nullopt, AlarmState::RaisedAcknowledged, 1, 0},
    });
    std::vector<std::string> listed;
    for (const AlarmOccurrence& o : tracker->occurrences())
        listed.push_back(std::string(AlarmTracker::AlarmName(o.alarm)) + " " + std::to_string(o.id) + " x"
                         + std::to_string(o.raises));
    EXPECT_EQ(listed, (std::vector<std::string>{"No Report 1 x1", "F. High 2 x1", "Water 1 3 x3"}));
    EXPECT_EQ(tracker->state(fHigh), AlarmState::RaisedAcknowledged);
    EXPECT_EQ(tracker->state(AlarmTracker::NoReport), AlarmState::RaisedUnacknowledged);
    // Whether a lamp counts as lit follows from the restored state, raised or cleared, since no
    // report has come yet.
    EXPECT_TRUE(tracker->lit(fHigh));
    EXPECT_FALSE(tracker->lit(water1));
    EXPECT_EQ(tracker->indexOf(3), 2u);
}
