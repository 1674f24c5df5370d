// The history explorer on the dashboard, offscreen, over a real store: a
// past hour's trend, events and alarms, the indicator, Export… with that
// range, the keys, and back to live.
#include "alarms/AlarmTracker.h"
#include "dashboard/AlarmList.h"
#include "dashboard/EventRows.h"
#include "dashboard/EventsPanel.h"
#include "dashboard/ExportDialog.h"
#include "dashboard/HistoryExplorer.h"
#include "dashboard/StoreDashboardFixture.h"
#include "trends/TrendView.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <qcustomplot.h>

namespace {

// The number of the first lamp that the tracker's table marks as an alarm, or -1 if none is
// marked. The stored run lights this lamp, and the test looks up its name in the lists.
int AnAlarmLamp()
{
    for (int lamp = 0; lamp < 16; ++lamp)
        if (AlarmTracker::Lamps()[static_cast<std::size_t>(lamp)].alarm)
            return lamp;
    return -1;
}

class HistoryExplorerTest : public StoreDashboardFixture {
protected:
    // An earlier run from 02:50 to 04:10: a reading every 10 s, an alarm
    // raised at 03:20, cleared at 03:30 and acknowledged at 03:40.
    void StoreAnEarlierRun()
    {
        const QDateTime start(QDate(2026, 12, 16), QTime(2, 50));
        // The clock is set before the run is made, so that its start event is stamped 02:50 and
        // falls into the hour before the alarm's.
        At(start);
        RecorderRun earlier(temp, clock, counter);
        // Both ends are included: 4800 seconds in steps of 10 make 481 readings, the last at
        // 04:10:00.
        for (int second = 0; second <= 80 * 60; second += 10) {
            const QDateTime time = start.addSecs(second);
            At(time);
            // The lamp is lit from 03:20:00 to 03:29:50. The first reading without it comes at
            // 03:30:00, which is therefore the time of clearing that the table shows.
            const bool lit = time.time() >= QTime(3, 20) && time.time() < QTime(3, 30);
            ReportValues values{};
            // The voltage runs through 200 to 206, so the trend has changing values to draw.
            values[static_cast<std::size_t>(ReportValue::DcVoltage)] = 200 + second % 7;
            earlier.Show(second * 1000LL, lit ? std::vector<int>{AnAlarmLamp()} : std::vector<int>{}, values);
            // Acknowledged after the reading of 03:40 is shown, ten minutes after the alarm
            // cleared. The newest occurrence is the last one, and this run has only one.
            if (time.time() == QTime(3, 40))
                earlier.tracker->acknowledge(earlier.tracker->occurrences().size() - 1);
        }
        // The run ends with this method, and the dashboard reads the hour from the store alone, so
        // everything has to be written by now.
        earlier.Flush();
    }

    HistoryExplorer& Explorer() { return *dashboard->explorer(); }
    QString Indicator() { return Explorer().indicator()->text(); }
    // The explorer reads the store while the event loop runs, so the tests wait here after each
    // change of range. It returns false if the reading is not over in time, hence the assertions
    // around it.
    bool ReadAll()
    {
        return QTest::qWaitFor([this] { return !Explorer().reading(); });
    }
    // The trend's time axis, in seconds since the epoch.
    QCPRange TimeAxis()
    {
        return dashboard->trend()->findChild<QCustomPlot*>()->axisRects().front()->axis(QCPAxis::atBottom)->range();
    }
    // Keys are sent to the window itself, which has to be the active one for its shortcuts to
    // work.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(dashboard.get(), static_cast<Qt::Key>(key), modifiers);
    }
    DashboardWindow& OpenActiveDashboard()
    {
        OpenDashboard();
        dashboard->show();
        dashboard->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dashboard.get()));
        // A step moves by the trend's window. One hour is set here, and the ranges expected in the
        // tests, such as 03:00–04:00, rest on it.
        dashboard->trend()->setWindow(std::chrono::hours(1));
        return *dashboard;
    }

    // Local time on the day of the fixture's `now`, the same day as the stored run.
    static std::int64_t Ms(int hour, int minute)
    {
        return QDateTime(QDate(2026, 12, 16), QTime(hour, minute)).toMSecsSinceEpoch();
    }
};

} // namespace

TEST_F(HistoryExplorerTest, APastHourShowsItsTrendEventsAndAlarmsUntilBackToLive)
{
    StoreAnEarlierRun();
    StartRun();
    OpenActiveDashboard();
    EXPECT_EQ(Indicator(), QStringLiteral("LIVE"));

    // The clock stands at 04:23:10, so one step back from live leads to the last whole hour before
    // the current one, not to 03:23–04:23.
    Press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(Indicator(), QStringLiteral("HISTORY 2026-12-16 03:00–04:00"));
    EXPECT_TRUE(dashboard->trend()->showingRange());
    // The axis counts seconds and the store milliseconds, hence the factor of 1000.
    EXPECT_DOUBLE_EQ(TimeAxis().lower * 1000, static_cast<double>(Ms(3, 0)));
    EXPECT_DOUBLE_EQ(TimeAxis().upper * 1000, static_cast<double>(Ms(4, 0)));
    const QCustomPlot* plot = dashboard->trend()->findChild<QCustomPlot*>();
    // Summed over the graphs, because a graph may well be empty when its value was not in the
    // readings.
    int drawn = 0;
    for (int graph = 0; graph < plot->graphCount(); ++graph)
        drawn += plot->graph(graph)->dataCount();
    EXPECT_GT(drawn, 0) << "the stored readings of that hour";
    // A refresh and the end of a pause both bring a live trend up to the present; while a range is
    // shown they must leave the axis alone.
    dashboard->refresh();
    dashboard->trend()->setPaused(true);
    dashboard->trend()->setPaused(false);
    EXPECT_DOUBLE_EQ(TimeAxis().upper * 1000, static_cast<double>(Ms(4, 0))) << "the range stays while time goes on";

    const QString name = QString::fromUtf8(AlarmTracker::AlarmName(AnAlarmLamp()));
    // The run's start at 02:50 lies before 03:00 and must be missing. The three that remain are
    // from 03:40, 03:30 and 03:20.
    EXPECT_EQ(Joined(EventColumn(EventRows::TextColumn)),
              Joined({"Alarm ACK " + name, "Alarm OFF " + name, "Alarm ON " + name}))
        << "that hour's events alone, newest first";
    EXPECT_EQ(dashboard->events()->caption()->text(), QStringLiteral("Events 2026-12-16 03:00–04:00"));
    QTableWidget* alarms = Explorer().alarmTable();
    EXPECT_TRUE(alarms->isVisible());
    EXPECT_FALSE(dashboard->alarms()->isVisible()) << "the range's alarms instead of today's";
    // The three events belong to one occurrence and so make one row: name, raised, cleared,
    // acknowledged.
    ASSERT_EQ(alarms->rowCount(), 1);
    EXPECT_EQ(alarms->item(0, 0)->text(), name);
    EXPECT_EQ(alarms->item(0, 1)->text(), QStringLiteral("03:20:00"));
    EXPECT_EQ(alarms->item(0, 2)->text(), QStringLiteral("03:30:00"));
    EXPECT_EQ(alarms->item(0, 3)->text(), QStringLiteral("03:40:00"));

    Press(Qt::Key_E, Qt::ControlModifier);
    ExportDialog* dialog = dashboard->exportDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->options().fromMs, Ms(3, 0));
    EXPECT_EQ(dialog->options().toMs, Ms(4, 0));
    dialog->close();
    // The dialog had become the active window, so the dashboard must be active again before the
    // next key is pressed.
    dashboard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dashboard.get()));

    Press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(Indicator(), QStringLiteral("HISTORY 2026-12-16 02:00–03:00"));
    // The last row is the oldest event: the run's start at 02:50, in an hour that has no alarm
    // yet.
    EXPECT_EQ(EventColumn(EventRows::TextColumn).last(), QStringLiteral("System Started"));
    EXPECT_TRUE(EventColumn(EventRows::TextColumn).filter(QStringLiteral("Alarm")).isEmpty());
    EXPECT_EQ(alarms->rowCount(), 0);
    Press(Qt::Key_Right, Qt::AltModifier);
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(Indicator(), QStringLiteral("HISTORY 2026-12-16 03:00–04:00"));
    dashboard->trend()->setWindow(std::chrono::minutes(10));
    dashboard->refresh();
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(Indicator(), QStringLiteral("HISTORY 2026-12-16 03:00–03:10")) << "the trend's new window, same start";
    EXPECT_DOUBLE_EQ(TimeAxis().upper * 1000, static_cast<double>(Ms(3, 10)));

    Press(Qt::Key_Escape);
    // Nothing is waited for between the key and these checks: the indicator, the trend, the panels
    // and the live events have to be back at once.
    EXPECT_EQ(Indicator(), QStringLiteral("LIVE"));
    EXPECT_FALSE(dashboard->trend()->showingRange());
    EXPECT_TRUE(dashboard->alarms()->isVisible());
    EXPECT_FALSE(alarms->isVisible());
    EXPECT_EQ(dashboard->events()->caption()->text(), QStringLiteral("Events of the last 8 hours"));
    // One start is at 02:50 and one at 04:23:10; the last 8 hours reach back to 20:23:10 of the
    // day before, so both are listed.
    EXPECT_EQ(EventColumn(EventRows::TextColumn).count(QStringLiteral("System Started")), 2)
        << "the live events again, both runs of the last 8 hours";
}

TEST_F(HistoryExplorerTest, APickedStartShowsTheWindowFromThereAndExportOffersIt)
{
    StoreAnEarlierRun();
    StartRun();
    OpenActiveDashboard();
    // Opened while the dashboard is live and left open, so that the later click has to bring the
    // existing dialog up to the new range.
    dashboard->exportButton()->click();
    ASSERT_NE(dashboard->exportDialog(), nullptr);
    dashboard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dashboard.get()));
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(Explorer().startEdit()->hasFocus());
    Explorer().startEdit()->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(3, 15)));
    // Setting the editor's time does not yet move the range here; it is taken over by this call.
    // The start is used as picked, not moved to a whole hour, which gives 03:15–04:15.
    Explorer().pickStart();
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(Indicator(), QStringLiteral("HISTORY 2026-12-16 03:15–04:15"));
    EXPECT_EQ(Explorer().exportRange(), (TimeRange{Ms(3, 15), Ms(4, 15)}));
    dashboard->exportButton()->click();
    EXPECT_EQ(dashboard->exportDialog()->options().fromMs, Ms(3, 15)) << "the open dialog offers the new range";
    EXPECT_EQ(dashboard->exportDialog()->options().toMs, Ms(4, 15));

    Explorer().backToLive();
    // The clock still stands where StartRun set it, so live means exactly 03:23:10 to 04:23:10.
    const std::int64_t nowMs = now.toMSecsSinceEpoch();
    EXPECT_EQ(Explorer().exportRange(), (TimeRange{nowMs - 3600'000, nowMs})) << "live: the trend's window up to now";
}
