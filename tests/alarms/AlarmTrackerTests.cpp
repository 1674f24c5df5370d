// The alarm tracker beyond single sequences: flapping at speed, the list of
// occurrences, several alarms, status lamps, the first report and the real
// receive road.
#include "alarms/TrackerFixture.h"
#include "support/PseudoTerminal.h"
#include "support/ToldEvent.h"

#include <algorithm>
#include <set>
#include <vector>
#include <string>

namespace {

// Looked up before main runs, and LampNamed throws for a caption it cannot find, so a renamed lamp
// ends the whole test program at start-up instead of failing one test.
const int FHigh = LampNamed("F. High");
const int Water1 = LampNamed("Water 1");
const int HeatOn = LampNamed("Heat ON");
const int Ready = LampNamed("Ready");

} // namespace

TEST(AlarmLamps, AreTheElevenRedLampsAndTheStatusLampsByTheirCaptions)
{
    std::set<std::string> alarms, status;
    for (const LampInfo& lamp : AlarmTracker::Lamps())
        (lamp.alarm ? alarms : status).insert(lamp.name);
    EXPECT_EQ(alarms, (std::set<std::string>{"ALARM", "Intelock", "Water 1", "Water 2", "FUSE", "DC OCR", "Check SW",
                                             "F. Low", "F. High", "HF O.C.R.", "L. Touch"}));
    EXPECT_EQ(status, (std::set<std::string>{"Ready", "Heat ON", "Heat Ready", "L Select", "R Select"}));
    // The sets above ignore order, so these two pin positions as well: Show uses a lamp's index in
    // Lamps() directly as its index in page.LampOn.
    EXPECT_EQ(AlarmTracker::Lamps()[1].name, std::string("ALARM"));
    EXPECT_EQ(AlarmTracker::Lamps()[8].name, std::string("DC OCR"));
}

TEST_F(TrackerFixture, SeventeenRaisesWithinASecondLeaveFourRecordsAndOneOccurrence)
{
    Track();
    // Raises fall at 0, 50, up to 800 ms and clears at 25, 75, up to 825 ms, so all 34 changes lie
    // within the first second.
    for (int i = 0; i < 17; ++i) {
        Show(i * 50, {FHigh});
        Show(i * 50 + 25, {});
    }
    // The first ON and the first OFF are written at once; the 16 repeats of each are held back
    // until the Tick at 1000 ms writes them as one counted record. That count leaves out the
    // change already written, while the occurrence counts all 17 raises.
    EXPECT_EQ(NewRecords(), (QStringList{"Alarm ON F. High", "Alarm OFF F. High"}));
    tracker->Tick(StartMs() + 1000);

    EXPECT_EQ(NewRecords(), (QStringList{"Alarm ON F. High x16", "Alarm OFF F. High x16"}));
    ASSERT_EQ(tracker->occurrences().size(), 1u);
    EXPECT_EQ(tracker->occurrences()[0].raises, 17);
    EXPECT_EQ(tracker->occurrences()[0].state, AlarmState::ClearedUnacknowledged);
    // Folding thins the records only: each of the 17 raises and 17 clears still signals changed().
    EXPECT_EQ(changes, 34);
}

TEST_F(TrackerFixture, AnOccurrenceTakesTheTimesOfItsLastRaiseAndANewOneStartsOnlyOnceTheLastIsNormal)
{
    Track();
    Show(0, {FHigh});
    Show(2500, {});
    const AlarmOccurrence first = tracker->occurrences().at(0);
    EXPECT_EQ(first.alarm, FHigh);
    EXPECT_EQ(first.raised, QDateTime::fromMSecsSinceEpoch(StartMs()));
    EXPECT_EQ(first.cleared, QDateTime::fromMSecsSinceEpoch(StartMs() + 2500));
    EXPECT_EQ(first.raises, 1);

    // The alarm is cleared but unacknowledged here, so the new raise reopens its entry: the clear
    // time is emptied, the raise time moves to 4000 ms and the count goes to 2.
    Show(4000, {FHigh});
    EXPECT_EQ(tracker->occurrences().size(), 1u) << "not acknowledged yet: the same occurrence";
    EXPECT_EQ(tracker->occurrences()[0].cleared, std::nullopt);
    EXPECT_EQ(tracker->occurrences()[0].raised, QDateTime::fromMSecsSinceEpoch(StartMs() + 4000))
        << "the time of this raise, not of the first";
    EXPECT_EQ(tracker->occurrences()[0].raises, 2);

    // Acknowledged while lit, the alarm becomes Normal as soon as the lamp goes dark at 6000 ms,
    // and that lets the raise at 9000 ms open a second entry with its own count.
    tracker->acknowledge(0);
    Show(6000, {});
    Show(9000, {FHigh});
    ASSERT_EQ(tracker->occurrences().size(), 2u);
    EXPECT_EQ(tracker->occurrences()[0].state, AlarmState::Normal);
    EXPECT_EQ(tracker->occurrences()[1].state, AlarmState::RaisedUnacknowledged);
    EXPECT_EQ(tracker->occurrences()[1].raised, QDateTime::fromMSecsSinceEpoch(StartMs() + 9000));
    EXPECT_EQ(tracker->occurrences()[1].raises, 1);
}

TEST_F(TrackerFixture, AcknowledgeAllTakesEveryWaitingOccurrenceInListOrder)
{
    Track();
    Show(0, {Water1, FHigh});
    // Water 1 goes dark unacknowledged and so still waits beside the lit F. High. The
    // acknowledgement then ends differently for each: Normal for the dark lamp, RaisedAcknowledged
    // for the lit one.
    Show(3000, {FHigh});
    EXPECT_EQ(NewRecords(), (QStringList{"Alarm ON Water 1", "Alarm ON F. High", "Alarm OFF Water 1"}));
    EXPECT_EQ(tracker->unacknowledgedCount(), 2u);
    const int before = changes;

    tracker->acknowledgeAll();
    EXPECT_EQ(NewRecords(), (QStringList{"Alarm ACK Water 1", "Alarm ACK F. High"}));
    EXPECT_EQ(tracker->state(Water1), AlarmState::Normal);
    EXPECT_EQ(tracker->state(FHigh), AlarmState::RaisedAcknowledged);
    EXPECT_EQ(tracker->unacknowledgedCount(), 0u);
    // One changed() covers the whole batch of two, and a second call with nothing waiting gives
    // neither signal nor record.
    EXPECT_EQ(changes, before + 1);

    tracker->acknowledgeAll();
    EXPECT_EQ(NewRecords(), QStringList());
    EXPECT_EQ(changes, before + 1);
}

TEST_F(TrackerFixture, StatusLampsAreRecordedAndFoldedButNeverWaitForTheOperator)
{
    Track();
    Show(0, {HeatOn});
    EXPECT_TRUE(tracker->lit(HeatOn));
    EXPECT_EQ(tracker->state(HeatOn), AlarmState::Normal);
    EXPECT_EQ(changes, 1);
    // ON and OFF are folded separately. OFF at 5100 ms is 2100 ms after the one at 3000 and gets
    // its own record; ON at 5200 ms is only 200 ms after the one at 5000, so it waits for the Tick
    // and appears as x1.
    Show(3000, {});
    Show(5000, {HeatOn});
    Show(5100, {});
    Show(5200, {HeatOn});
    tracker->Tick(StartMs() + 6000);

    EXPECT_EQ(NewRecords(), (QStringList{"Status ON Heat ON", "Status OFF Heat ON", "Status ON Heat ON",
                                         "Status OFF Heat ON", "Status ON Heat ON x1"}));
    EXPECT_TRUE(tracker->occurrences().empty());
    EXPECT_EQ(tracker->unacknowledgedCount(), 0u);
}

TEST_F(TrackerFixture, SilenceAndALostPortLeaveLampAlarmsLatchedAndTheNextReportIsComparedWithTheLast)
{
    Track();
    Show(0, {FHigh, Water1});
    NewRecords();
    Tell(Listener(), EventKind::Silence);
    Tell(Listener(), EventKind::PortLost, 1);
    Tell(Listener(), EventKind::PortReopened, 1);
    Tell(Listener(), EventKind::Resumed);
    EXPECT_EQ(tracker->state(FHigh), AlarmState::RaisedUnacknowledged);

    Show(60000, {FHigh});
    EXPECT_EQ(NewRecords(), QStringList{"Alarm OFF Water 1"});
    EXPECT_EQ(tracker->state(FHigh), AlarmState::RaisedUnacknowledged);
    // The lost port and the silence add occurrences of their own; lamp indexes lie below CommLost,
    // so the comparison leaves only F. High and Water 1.
    const auto lampOccurrences = std::count_if(tracker->occurrences().begin(), tracker->occurrences().end(),
                                               [](const AlarmOccurrence& o) { return o.alarm < AlarmTracker::CommLost; });
    EXPECT_EQ(lampOccurrences, 2);
}

TEST_F(TrackerFixture, TheListKeepsItsNewestFinishedOccurrencesAndEveryOneThatWaits)
{
    Track("[Alarm]\nRecords=0\n");
    std::int64_t ms = 0;
    std::vector<int> steady;  // lamps lit throughout
    // Leaves one finished F. High occurrence: raised, acknowledged as the last entry of the list,
    // then cleared to Normal. Without the acknowledgement the next raise would reopen the same
    // entry and the list would not grow.
    const auto finishedRaise = [&] {
        std::vector<int> lamps = steady;
        lamps.push_back(FHigh);
        Show(ms += 2000, lamps);
        tracker->acknowledge(tracker->occurrences().size() - 1);
        Show(ms += 2000, steady);
    };
    for (int i = 0; i < 5; ++i)
        finishedRaise();
    // The next loop's first report raises Water 1 just ahead of F. High. In all MaxOccurrences + 6
    // entries arise, so six finished ones are dropped: the five from before and the oldest F. High
    // after Water 1, which leaves Water 1 at the front.
    steady = {Water1};  // raised now and left unacknowledged
    for (std::size_t i = 0; i < AlarmTracker::MaxOccurrences; ++i)
        finishedRaise();

    const auto& list = tracker->occurrences();
    ASSERT_EQ(list.size(), AlarmTracker::MaxOccurrences);
    EXPECT_EQ(list.front().alarm, Water1);
    EXPECT_EQ(list.back().raised, QDateTime::fromMSecsSinceEpoch(StartMs() + ms - 2000));
    EXPECT_EQ(tracker->unacknowledgedCount(), 1u);
    tracker->acknowledge(0);
    EXPECT_EQ(tracker->state(Water1), AlarmState::RaisedAcknowledged);
    EXPECT_EQ(tracker->unacknowledgedCount(), 0u);
}

TEST_F(TrackerFixture, FollowsEveryReportOfTheCoreWithTheAnalysisSwitchOffAndLitLampsAtTheFirstAreRaises)
{
    Track();
    core->Switches.analysis = false;
    core->AssembleReceived(ReportWithStatus(0xF2, 0xFF));  // Ready, ALARM, Heat ON, Heat Ready
    EXPECT_EQ(NewRecords(),
              (QStringList{"Status ON Ready", "Alarm ON ALARM", "Status ON Heat ON", "Status ON Heat Ready"}));
    EXPECT_EQ(tracker->state(LampNamed("ALARM")), AlarmState::RaisedUnacknowledged);
    EXPECT_EQ(tracker->unacknowledgedCount(), 1u);

    // 0xF3 differs from 0xF2 only in bit 0, which is set when Ready is dark.
    core->AssembleReceived(ReportWithStatus(0xF3, 0xFF));
    EXPECT_EQ(NewRecords(), QStringList{"Status OFF Ready"});
    EXPECT_FALSE(tracker->lit(Ready));

    // The status sent next would light Ready again and darken ALARM, so a tracker still listening
    // would write two records.
    tracker.reset();
    core->AssembleReceived(ReportWithStatus(0xF0, 0xFF));
    EXPECT_EQ(NewRecords(), QStringList()) << "a tracker gone no longer listens";
}

TEST_F(TrackerFixture, EveryRecordIsSignalledWithItsTimeAndKindEvenWhenRecordsAreOff)
{
    Track("[Alarm]\nRecords=0\n");
    // Kept now because StartMs() follows the clock, which is moved on by nine seconds below.
    const qint64 start = StartMs();
    NewAlarmEvents();
    Show(1000, {FHigh, HeatOn});
    Show(1100, {HeatOn});
    Show(1200, {FHigh, HeatOn});
    // The raise at 1200 ms came within a second of the one at 1000 and was held back; its x1 event
    // carries the time of this Tick, not of the raise.
    tracker->Tick(start + 2500);
    clock.now = clock.now.addSecs(9);  // the acknowledgement comes later
    tracker->acknowledgeAll();

    EXPECT_TRUE(NewRecords().isEmpty());
    EXPECT_EQ(NewAlarmEvents(start).join(QLatin1Char('|')).toStdString(),
              "1000 status Status ON Heat ON|1000 alarm Alarm ON F. High|1100 alarm Alarm OFF F. High|"
              "2500 alarm Alarm ON F. High x1|9000 alarm Alarm ACK F. High");
}

// The records a report causes beyond its own (the end of a silence, alarm and
// status changes) follow the report's records and the real-time dump.
TEST_F(TrackerFixture, AReportsAlarmAndResumedRecordsFollowItsOwnRecordsAndTheRealTimeDump)
{
    PseudoTerminal line;
    Track("[Devices]\nCOM2=" + QByteArray::fromStdString(line.slavePath())
          + "\n[Port]\nComm=2\n[Debug]\nRDD=1\nRDM=1\n[SYSTEM]\nVIEW=1\nCSV-DATA=1\n[LogFile]\nData_Log=1\n");
    ASSERT_TRUE(core->PortOpened());
    AdvanceSeconds(5);
    core->Tick();
    ASSERT_TRUE(core->Silent());
    const int before = HistoryTexts().size();

    core->AssembleReceived(ReportWithStatus(0xF2, 0xFF));  // Ready, ALARM, Heat ON, Heat Ready
    const QStringList texts = HistoryTexts().mid(before);
    const QStringList dumpOfTheReport{
        "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F",
        "0000: 32 32 30 30 34 35 31 32 33 30 35 30 30 30 32 30",
        "0010: 30 30 33 35 30 34 30 32 46 46 46 78 0A         ",
    };
    // The dump comes twice, once for the receipt and once for the real-time read. The second CSV
    // line holds the report's first nine bytes in decimal: 32 hex is 50, 30 hex is 48.
    const QStringList expected = QStringList{"Recive DATA"} + dumpOfTheReport
                                 + QStringList{"0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33", "50,50,48,48,52,53,49,50,51",
                                               "RealTime Read"}
                                 + dumpOfTheReport
                                 + QStringList{"Report Resumed", "Status ON Ready", "Alarm ON ALARM",
                                               "Status ON Heat ON", "Status ON Heat Ready"};
    EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
}

// Without a real-time dump each report's records end with it, so the records
// it caused follow it at once, however the bytes fell into notifications.
TEST_F(TrackerFixture, WithoutTheRealTimeDumpEachReportIsFollowedByTheRecordsItCaused)
{
    Track("[Debug]\nRDD=0\nRDM=0\n[SYSTEM]\nVIEW=1\nCSV-DATA=1\n[LogFile]\ndiffentDataOnly=0\nData_Log=1\n");
    const int before = HistoryTexts().size();
    // Both reports arrive in one call, yet the first one's alarm records must stand before the
    // second one's data. The two differ only in the ALARM bit, so the second causes a single
    // record.
    core->AssembleReceived(ReportWithStatus(0xF2, 0xFF) + ReportWithStatus(0xF0, 0xFF));  // ALARM, then dark
    const QStringList expected{"0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33", "50,50,48,48,52,53,49,50,51",
                               "Status ON Ready", "Alarm ON ALARM", "Status ON Heat ON", "Status ON Heat Ready",
                               "0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33", "50,50,48,48,52,53,49,50,51",
                               "Alarm OFF ALARM"};
    EXPECT_EQ(HistoryTexts().mid(before).join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
}
