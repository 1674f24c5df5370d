// The alarm list on the offscreen platform, on a real tracker: the selection
// and the acknowledgement stay with the occurrence the operator selected
// while the list changes around it.
#include "alarms/TrackerFixture.h"
#include "dashboard/AlarmList.h"
#include "store/RecorderRun.h"
#include "support/ToldEvent.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

namespace {

const int Water1 = LampNamed("Water 1");
const int FHigh = LampNamed("F. High");
const int Fuse = LampNamed("FUSE");

class AlarmListTest : public TrackerFixture {
protected:
    void Refresh() { list->refresh(StartMs() + ms); }

    // Selects the row showing the newest occurrence of `lamp`, as a click would.
    void SelectNewest(int lamp)
    {
        QTableWidget* table = list->table();
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == Name(lamp)) {
                table->selectRow(row);
                return;
            }
        }
        FAIL() << "no row for " << Name(lamp).toStdString();
    }

    // "Water 1 raised 2007/06/...": the alarm and raise time of the row selected.
    std::string Selected() const
    {
        const QList<QTableWidgetItem*> items = list->table()->selectedItems();
        if (items.isEmpty())
            return "nothing";
        return (items[0]->text() + QStringLiteral(" raised ") + items[1]->text()).toStdString();
    }

    static QString Name(int lamp) { return QString::fromUtf8(AlarmTracker::Lamps()[static_cast<std::size_t>(lamp)].name); }

    std::string RaisedAt(int lamp, std::int64_t atMs) const
    {
        const QDateTime raised = QDateTime::fromMSecsSinceEpoch(StartMs() + atMs);
        return (Name(lamp) + QStringLiteral(" raised ") + raised.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))).toStdString();
    }

    void Acknowledge() { list->acknowledgeButton()->click(); }

    std::unique_ptr<AlarmList> list;
    std::int64_t ms = 0;
};

} // namespace

TEST_F(AlarmListTest, TheSelectionAndTheAcknowledgementFollowTheSelectedAlarm)
{
    struct Case {
        const char* what;
        std::vector<int> litNext;   // the report after the selection
        bool refreshed;             // the list filled again before the click
        AlarmState selectedAfter;   // the selected alarm once acknowledged
        std::size_t othersWaiting;  // alarms left unacknowledged
    };
    const Case cases[] = {
        {"a new alarm above it", {Water1, FHigh}, true, AlarmState::RaisedAcknowledged, 1},
        {"a new alarm above it, the list not yet filled again", {Water1, FHigh}, false, AlarmState::RaisedAcknowledged, 1},
        {"the selected alarm clears", {}, true, AlarmState::Normal, 0},
        {"it clears and a new alarm comes", {FHigh}, true, AlarmState::Normal, 1},
    };
    Track("[Alarm]\nRecords=0\n");
    list = std::make_unique<AlarmList>(*tracker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(ms += 2000, {Water1});
        Refresh();
        SelectNewest(Water1);
        const std::string selected = Selected();
        ASSERT_EQ(selected, RaisedAt(Water1, ms));

        Show(ms += 2000, c.litNext);
        if (c.refreshed) {
            Refresh();
            EXPECT_EQ(Selected(), selected);
        }
        Acknowledge();
        EXPECT_EQ(tracker->state(Water1), c.selectedAfter);
        EXPECT_EQ(tracker->unacknowledgedCount(), c.othersWaiting) << "the others still wait";
        Refresh();
        EXPECT_EQ(Selected(), selected);

        Show(ms += 2000, {});  // every alarm back to normal for the next case
        tracker->acknowledgeAll();
    }
}

// The oldest finished occurrence is dropped from a full list while selected:
// no other row takes its selection and nothing is acknowledged in its place.
TEST_F(AlarmListTest, AnAlarmDroppedFromTheListWhileSelectedLeavesNothingSelected)
{
    Track("[Alarm]\nRecords=0\n");
    list = std::make_unique<AlarmList>(*tracker);
    const auto finishedRaise = [this](int lamp, std::vector<int> steady) {
        std::vector<int> lit = steady;
        lit.push_back(lamp);
        Show(ms += 2000, lit);
        Show(ms += 2000, steady);
        tracker->acknowledge(tracker->occurrences().size() - 1);
    };
    finishedRaise(Water1, {});
    const std::vector<int> steady{FHigh};  // raised next and left waiting
    Show(ms += 2000, steady);
    while (tracker->occurrences().size() < AlarmTracker::MaxOccurrences)
        finishedRaise(Fuse, steady);
    Refresh();
    SelectNewest(Water1);
    ASSERT_EQ(Selected(), RaisedAt(Water1, 2000));
    ASSERT_EQ(tracker->state(FHigh), AlarmState::RaisedUnacknowledged);

    Show(ms += 2000, {FHigh, Fuse});  // one more: the oldest finished one goes
    ASSERT_EQ(tracker->occurrences().front().alarm, FHigh);
    Acknowledge();
    EXPECT_EQ(tracker->unacknowledgedCount(), 2u) << "before the list is filled again";
    Refresh();
    EXPECT_EQ(Selected(), "nothing");
    list->table()->setFocus();
    QTest::keyClick(list->table(), Qt::Key_Return);
    Acknowledge();
    EXPECT_EQ(tracker->state(FHigh), AlarmState::RaisedUnacknowledged) << "the row below took nothing over";
    EXPECT_EQ(tracker->state(Fuse), AlarmState::RaisedUnacknowledged);
}

TEST_F(AlarmListTest, TheLinksAlarmsAreRowsAcknowledgedLikeTheLamps)
{
    Track();
    list = std::make_unique<AlarmList>(*tracker);
    Tell(Listener(), EventKind::Silence);
    Tell(Listener(), EventKind::PortLost, 3);
    Refresh();
    QTableWidget* table = list->table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Comm Lost"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("No Report"));
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("ON, not acknowledged"));

    table->selectRow(0);
    Acknowledge();
    Refresh();
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("ON, acknowledged"));
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Alarm ACK Comm Lost"));
}

// The program stopped and started again on the same store file: the list
// shows what was left waiting, as it was.
TEST(AlarmListRestart, ShowsWhatWasLeftUnacknowledged)
{
    TempDir folder;
    FakeWallClock clock;
    FakeCounter counter;
    {
        RecorderRun first(folder, clock, counter);  // Comm Lost too: no port
        first.Show(1000, {FHigh, Water1});
        first.Show(2000, {FHigh});
        first.tracker->acknowledgeAll();
        first.Show(3000, {FHigh, Fuse});
        first.Show(4000, {FHigh});
        first.Flush();
    }
    RecorderRun second(folder, clock, counter);
    AlarmList list(*second.tracker);
    list.refresh(clock.NowMilliseconds() + 5000);
    QStringList rows;
    for (int row = 0; row < list.table()->rowCount(); ++row)
        rows << list.table()->item(row, 0)->text() + QStringLiteral(": ") + list.table()->item(row, 4)->text();
    EXPECT_EQ(rows.join(QLatin1Char('|')).toStdString(),
              "FUSE: cleared, not acknowledged|F. High: ON, acknowledged|Comm Lost: ON, acknowledged");
}
