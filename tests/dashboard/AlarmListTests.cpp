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
#include <QTimer>
#include <functional>

namespace {

const int Water1 = LampNamed("Water 1");
const int FHigh = LampNamed("F. High");
const int Fuse = LampNamed("FUSE");
const int Water2 = LampNamed("Water 2");
const int DcOcr = LampNamed("DC OCR");

// How a row is drawn: its cells' colours and font.
StateFace RowFace(const QTableWidget& table, int row)
{
    const QTableWidgetItem* item = table.item(row, 0);
    return {item->background().color().rgb(), item->foreground().color().rgb(), item->font().bold(),
            item->font().italic()};
}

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
        return (Name(lamp) + QStringLiteral(" raised ") + raised.toString(QStringLiteral("HH:mm:ss"))).toStdString();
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
        bool listedAfter;           // still in the list, and selected, once acknowledged
    };
    const Case cases[] = {
        {"a new alarm above it", {Water1, FHigh}, true, AlarmState::RaisedAcknowledged, 1, true},
        {"a new alarm above it, the list not yet filled again", {Water1, FHigh}, false, AlarmState::RaisedAcknowledged, 1, true},
        {"the selected alarm clears", {}, true, AlarmState::Normal, 0, false},
        {"it clears and moves below a new alarm", {FHigh}, true, AlarmState::Normal, 1, false},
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
        EXPECT_EQ(Selected(), c.listedAfter ? selected : "nothing") << "normal again: gone from the list";

        Show(ms += 2000, {});  // every alarm back to normal for the next case
        tracker->acknowledgeAll();
    }
}

// The selected alarm goes back to normal while another waits: no other row
// takes its selection and nothing is acknowledged in its place.
TEST_F(AlarmListTest, AnAlarmThatLeavesTheListWhileSelectedLeavesNothingSelected)
{
    Track("[Alarm]\nRecords=0\n");
    list = std::make_unique<AlarmList>(*tracker);
    Show(ms += 2000, {Water1});
    tracker->acknowledgeAll();
    Show(ms += 2000, {Water1, FHigh});  // raised next and left waiting
    Refresh();
    SelectNewest(Water1);
    ASSERT_EQ(Selected(), RaisedAt(Water1, 2000));

    Show(ms += 2000, {FHigh});  // acknowledged already: normal once dark
    ASSERT_EQ(tracker->state(Water1), AlarmState::Normal);
    Acknowledge();
    EXPECT_EQ(tracker->unacknowledgedCount(), 1u) << "before the list is filled again";
    Refresh();
    EXPECT_EQ(list->table()->rowCount(), 1);
    EXPECT_EQ(Selected(), "nothing");
    list->table()->setFocus();
    QTest::keyClick(list->table(), Qt::Key_Return);
    Acknowledge();
    EXPECT_EQ(tracker->state(FHigh), AlarmState::RaisedUnacknowledged) << "the row left took nothing over";
}

// One alarm in each state, one of them raised again before it was
// acknowledged: raised ones first, newest raise first, then the cleared
// ones, each in the face of its state; a normal one is not listed.
TEST_F(AlarmListTest, RowsAreOrderedAndDrawnByTheirState)
{
    Track("[Alarm]\nRecords=0\n");
    list = std::make_unique<AlarmList>(*tracker);
    list->setFlashing(false);
    Show(2000, {Water1});
    tracker->acknowledgeAll();
    Show(3000, {Water1, DcOcr});
    Show(3500, {Water1});
    Show(4000, {Water1, FHigh});
    Show(6000, {Water1});
    Show(8000, {Water1, Fuse});
    Show(9000, {Water1, Fuse, Water2});
    tracker->acknowledge(*tracker->indexOf(tracker->occurrences().back().id));
    Show(10000, {Water1, Fuse});
    Show(12000, {Water1, Fuse, DcOcr});
    ms = 15000;
    Refresh();

    struct Row {
        QString alarm, raised, cleared, duration, state;
        StateFace face;
    };
    const auto at = [this](std::int64_t atMs) {
        return QDateTime::fromMSecsSinceEpoch(StartMs() + atMs).toString(QStringLiteral("HH:mm:ss"));
    };
    const Row expected[] = {
        {"DC OCR x2", at(12000), "", "0:00:03", "ON, not acknowledged", AlarmColours::RaisedUnacknowledged},
        {"FUSE", at(8000), "", "0:00:07", "ON, not acknowledged", AlarmColours::RaisedUnacknowledged},
        {"Water 1", at(2000), "", "0:00:13", "ON, acknowledged", AlarmColours::RaisedAcknowledged},
        {"F. High", at(4000), at(6000), "0:00:02", "cleared, not acknowledged", AlarmColours::ClearedUnacknowledged},
    };
    QTableWidget* table = list->table();
    ASSERT_EQ(table->rowCount(), static_cast<int>(std::size(expected))) << "Water 2 is normal again";
    for (int row = 0; row < table->rowCount(); ++row) {
        const Row& want = expected[row];
        SCOPED_TRACE(want.alarm.toStdString());
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells << table->item(row, column)->text();
        EXPECT_EQ(cells, (QStringList{want.alarm, want.raised, want.cleared, want.duration, want.state}));
        EXPECT_TRUE(RowFace(*table, row) == want.face);
    }
    EXPECT_FALSE(AlarmColours::RaisedUnacknowledged == AlarmColours::RaisedAcknowledged);
    EXPECT_FALSE(AlarmColours::RaisedAcknowledged == AlarmColours::ClearedUnacknowledged);
}

// Flashing between its two faces until acknowledged, then steady; the
// selection frames the row and leaves its face to be seen.
TEST_F(AlarmListTest, AnUnacknowledgedAlarmFlashesUntilAcknowledged)
{
    Track("[Alarm]\nRecords=0\n");
    list = std::make_unique<AlarmList>(*tracker);
    list->resize(900, 300);
    list->show();
    Show(2000, {FHigh});
    Refresh();
    QTableWidget* table = list->table();
    table->setFocus();
    table->selectRow(0);
    const auto seen = [table] {
        const QRect cell = table->visualItemRect(table->item(0, 0));
        return table->viewport()->grab().toImage().pixel(cell.left() + 2, cell.center().y());
    };
    std::vector<StateFace> faces;
    std::vector<QRgb> pixels;
    for (int step = 0; step < 3; ++step) {
        faces.push_back(RowFace(*table, 0));
        pixels.push_back(seen());
        list->blink();
    }
    EXPECT_TRUE(faces[0] == AlarmColours::RaisedUnacknowledged);
    EXPECT_TRUE(faces[1] == AlarmColours::RaisedUnacknowledgedDim);
    EXPECT_TRUE(faces[2] == AlarmColours::RaisedUnacknowledged);
    EXPECT_EQ(pixels[0], AlarmColours::RaisedUnacknowledged.background) << "selected, its face still shows";
    EXPECT_EQ(pixels[1], AlarmColours::RaisedUnacknowledgedDim.background);
    QTimer* flash = list->findChild<QTimer*>();
    EXPECT_TRUE(flash->isActive());

    QTest::keyClick(table, Qt::Key_Space);
    Refresh();
    for (int step = 0; step < 2; ++step) {
        EXPECT_TRUE(RowFace(*table, 0) == AlarmColours::RaisedAcknowledged) << "steady, step " << step;
        list->blink();
    }
    EXPECT_FALSE(flash->isActive()) << "nothing left to flash";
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
              "F. High: ON, acknowledged|Comm Lost: ON, acknowledged|FUSE: cleared, not acknowledged");
    EXPECT_TRUE(RowFace(*list.table(), 2) == AlarmColours::ClearedUnacknowledged);
}

// At line rate the list is filled again every second and at every change:
// only what differs is set, so that nothing else is measured or repainted.
TEST_F(AlarmListTest, AFillAgainChangesOnlyTheCellsThatDiffer)
{
    Track("[Alarm]\nRecords=0\n");
    list = std::make_unique<AlarmList>(*tracker);
    Show(ms += 1000, {Water1});
    Show(ms += 1000, {Water1, FHigh});
    Refresh();
    QStringList changed;
    QObject watching;  // gone before `changed`
    QObject::connect(list->table()->model(), &QAbstractItemModel::dataChanged, &watching,
                     [&changed](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             for (int column = from.column(); column <= to.column(); ++column)
                                 changed << QStringLiteral("%1,%2").arg(row).arg(column);
                     });

    Refresh();
    EXPECT_EQ(changed.join(QLatin1Char(' ')).toStdString(), "") << "nothing new";

    ms += 1000;
    Refresh();
    changed.removeDuplicates();
    EXPECT_EQ(changed.join(QLatin1Char(' ')).toStdString(), "0,3 1,3") << "the two running durations alone";
}
