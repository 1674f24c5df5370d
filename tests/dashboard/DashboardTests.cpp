// The dashboard on Qt's offscreen platform, following a real monitor core
// fed with reports: values, lamps, the silence banner, the alarm list and
// acknowledging from the keyboard.
#include "alarms/AlarmTracker.h"
#include "dashboard/AlarmColours.h"
#include "dashboard/AlarmList.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/DashboardTheme.h"
#include "dashboard/DashboardWindow.h"
#include "dashboard/EventsPanel.h"
#include "dashboard/ExportDialog.h"
#include "dashboard/LampGrid.h"
#include "dashboard/ValueTile.h"
#include "dashboard/WidgetProbes.h"
#include "monitor/CoreFixture.h"
#include "support/PseudoTerminal.h"
#include "trends/TrendRecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QTest>

namespace {

// A report with the example's values and the given status bytes.
std::string ReportWithStatus(std::uint8_t status1, std::uint8_t status2)
{
    // 0xF0 becomes "0F", so ReportWithStatus(0xF0, 0x00) ends in "0F00x" and a newline.
    auto pair = [](std::uint8_t byte) {
        const char* digits = "0123456789ABCDEF";
        return std::string{digits[byte & 0xF], digits[byte >> 4]};  // low nibble first
    };
    // The digits are fields of fixed width: 220 is the voltage, 045 the current shown as 4.5, and
    // the closing 040 the second temperature. A changed value must keep its number of digits, or
    // the fields after it shift.
    return "22004512305000200035040" + pair(status1) + pair(status2) + "x\n";
}

// Searches lamps 8 to 15 for the first one marked as an alarm, so the tests do not depend on which
// lamp that is. The tests expect it to be lit by a second status byte of 0x00. The result is -1
// when there is none, which is no index into the lamps.
int FirstAlarmLampOfTheSecondByte()
{
    for (int lamp = 8; lamp < 16; ++lamp)
        if (AlarmTracker::Lamps()[static_cast<std::size_t>(lamp)].alarm)
            return lamp;
    return -1;
}

// Puts a tracker, a trend recorder and a window on the core that the base fixture starts. A test
// either opens everything at once with OpenDashboard, or starts the core itself, feeds it and
// calls ShowDashboard later. Reports then go in through the core, and the test reads the widgets.
class DashboardTest : public CoreFixture {
protected:
    DashboardWindow& OpenDashboard(const QByteArray& settings = {})
    {
        // The silence limit is always 3 seconds here; the tests of silence advance the time by
        // just that much.
        Start("[Alarm]\nSilenceSeconds=3\n" + settings);
        return ShowDashboard();
    }

    // Needs a started core. The tracker and the recorder are built first because the window is
    // handed both.
    DashboardWindow& ShowDashboard()
    {
        tracker = std::make_unique<AlarmTracker>(*core);
        trends = std::make_unique<TrendRecorder>();
        // The recorder is added to the core by hand, so TearDown has to take it off again.
        core->addObserver(*trends);
        dashboard = std::make_unique<DashboardWindow>(DashboardWindow::Parts{*core, *tracker, *trends, clock});
        dashboard->show();
        return *dashboard;
    }

    // Shown, with values and more events than its list shows at once.
    DashboardWindow& OpenDashboardWithAListOfEvents()
    {
        auto& d = OpenDashboard("[SYSTEM]\nVIEW=0\n");
        // A window that is not yet exposed gets no paint events, and the tests that use this count
        // or compare painting.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        core->AssembleReceived(ExampleReport());
        d.showLatest();
        for (int i = 0; i < 80; ++i)
            core->Happen({.kind = EventKind::Remark, .text = "remark " + std::to_string(i)});
        // Longer than the 200 ms between two capped repaints, so what the 80 events asked for is
        // painted before a test starts to count.
        QTest::qWait(250);
        return d;
    }

    // The same on an open port, which can fall silent.
    DashboardWindow& OpenDashboardOn(const PseudoTerminal& line)
    {
        StartOnDevice(2, QString::fromStdString(line.slavePath()), "[Alarm]\nSilenceSeconds=3\n");
        return ShowDashboard();
    }

    // Takes things down in the reverse order of ShowDashboard: the window first, as it was handed
    // the other two, and the recorder off the core while the core still exists. It may run before
    // anything was opened, which is why the recorder is tested for null; the test of flashing
    // relies on that.
    void TearDown() override
    {
        dashboard.reset();
        if (trends)
            core->removeObserver(*trends);
        tracker.reset();
    }

    // Declared in the order they are built, so that even without TearDown the window would be
    // destroyed before the recorder and the tracker.
    std::unique_ptr<AlarmTracker> tracker;
    std::unique_ptr<TrendRecorder> trends;
    std::unique_ptr<DashboardWindow> dashboard;
};

} // namespace

TEST_F(DashboardTest, ValuesAndLampsFollowTheCoreEvenWithTheAnalysisSwitchOff)
{
    auto& d = OpenDashboard("[SYSTEM]\nVIEW=0\n");
    core->AssembleReceived(ExampleReport());
    // The report has reached the core, but the tile still shows its dashes: a report does not
    // write to the labels itself.
    EXPECT_EQ(d.tile(ReportValue::DcVoltage)->text(), QStringLiteral("---")) << "shown at the next repaint";
    d.showLatest();
    EXPECT_EQ(d.tile(ReportValue::DcVoltage)->text(), QStringLiteral("220"));
    EXPECT_EQ(d.tile(ReportValue::DcCurrent)->text(), QStringLiteral("4.5"));
    EXPECT_EQ(d.tile(ReportValue::Frequency)->text(), QStringLiteral("20.0"));
    EXPECT_EQ(d.tile(ReportValue::Temperature2)->text(), QStringLiteral("40"));
    EXPECT_TRUE(d.lamps()->lit(0)) << "Ready";
    EXPECT_FALSE(d.lamps()->lit(8));

    const int alarm = FirstAlarmLampOfTheSecondByte();
    ASSERT_GE(alarm, 0);
    // No showLatest this time, so the lamp can light up only through the window's own timer.
    core->AssembleReceived(ReportWithStatus(0xF0, 0x00));
    EXPECT_TRUE(QTest::qWaitFor([&d, alarm] { return d.lamps()->lit(alarm); })) << "the repaint timer shows it";
    Lamp& lamp = *d.lamps()->lamp(alarm);
    const QImage drawn = lamp.grab().toImage();
    // Five pixels in from the left at half height is taken as the lamp's ground, beside the
    // caption.
    EXPECT_EQ(drawn.pixelColor(5, lamp.height() / 2), DashboardTheme::Colour(DashboardTheme::Tone::AlarmFill))
        << "a lit alarm is on red";
    // Counts the pixels of exactly the text colour. The smoothed edges of the letters are mixed
    // with red and do not count, so the caption yields fewer than it seems to cover.
    int whiteInside = 0;
    const QRect inside = lamp.contentsRect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            whiteInside += drawn.pixelColor(x, y) == DashboardTheme::Colour(DashboardTheme::Tone::AlarmText);
    EXPECT_GT(whiteInside, 10) << "its caption is white";
}

TEST_F(DashboardTest, DigitsAreAtLeastFortyEightPixelsAndGrowWithTheWindow)
{
    auto& d = OpenDashboard();
    d.resize(1920, 1080);
    // Goes through the tiles by number, so a value added to the enum and its count is tested as
    // well.
    for (std::size_t i = 0; i < ReportValueCount; ++i)
        EXPECT_GE(d.tile(static_cast<ReportValue>(i))->digitPixels(), 48)
            << "every value, the widest included, on a 1920x1080 screen";
    const int fullScreen = d.tile(ReportValue::DcVoltage)->digitPixels();
    EXPECT_GE(fullScreen, 80);
    d.resize(2560, 1440);
    EXPECT_GT(d.tile(ReportValue::DcVoltage)->digitPixels(), fullScreen);
}

TEST_F(DashboardTest, SilenceShowsAFullWidthBannerUntilReportsReturn)
{
    PseudoTerminal line;
    // The unit needs an open port here, because without one the header speaks of not recording
    // rather than of silence.
    OpenDashboardOn(line);
    core->AssembleReceived(ExampleReport());
    EXPECT_FALSE(dashboard->banner()->isVisible());

    // Three seconds without a report just reach the limit, and Tick makes the core look at the
    // time.
    AdvanceSeconds(3);
    core->Tick();
    EXPECT_TRUE(dashboard->banner()->isVisible());
    EXPECT_TRUE(dashboard->banner()->text().contains(QStringLiteral("受信なし")));
    EXPECT_GE(dashboard->banner()->width(), dashboard->width() - 40) << "full width";

    // No tick and no repaint in between: the report itself takes the banner away.
    core->AssembleReceived(OtherReport());
    EXPECT_FALSE(dashboard->banner()->isVisible());
}

TEST_F(DashboardTest, AlarmsAreListedAndAcknowledgedFromTheKeyboard)
{
    auto& d = OpenDashboard();
    const int alarm = FirstAlarmLampOfTheSecondByte();
    core->AssembleReceived(ReportWithStatus(0xF0, 0x00));  // raised
    QTableWidget* table = d.alarms()->table();
    ASSERT_GE(table->rowCount(), 1);
    const QString name = QString::fromUtf8(AlarmTracker::Lamps()[static_cast<std::size_t>(alarm)].name);
    int row = -1;
    // The status byte may raise several alarms at once, so the row is looked up by the lamp's name
    // instead of relying on an order.
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == name)
            row = r;
    ASSERT_GE(row, 0) << name.toStdString();
    EXPECT_EQ(table->item(row, 4)->text(), QStringLiteral("ON, not acknowledged"));

    table->setFocus();
    table->selectRow(row);
    // Return acts on the selected row, so the table needs both the focus and a selection before
    // the key is sent.
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(table->item(row, 4)->text(), QStringLiteral("ON, acknowledged"));

    // Taken after one alarm was acknowledged. Clearing them lets that one go back to normal, while
    // the others still wait to be acknowledged, so the number must stay the same.
    const std::size_t othersRaised = tracker->unacknowledgedCount();
    core->AssembleReceived(ExampleReport());  // every alarm cleared
    EXPECT_EQ(tracker->state(alarm), AlarmState::Normal) << "acknowledged and cleared";
    EXPECT_EQ(tracker->unacknowledgedCount(), othersRaised) << "the others wait, cleared";
    QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(tracker->unacknowledgedCount(), 0u) << "Ctrl+Return acknowledges all";
    // 3,723,000 ms are 3,723 seconds: 3,600 for the hour, 120 for the two minutes and 3 left over.
    EXPECT_EQ(AlarmList::DurationText(3'723'000), QStringLiteral("1:02:03"));
}

TEST_F(DashboardTest, ASilentUnitIsListedAndMarkedOnTheTrendAsAnAlarm)
{
    PseudoTerminal line;
    OpenDashboardOn(line);
    // No report has come at all since the start, and the silence must still be noticed.
    AdvanceSeconds(3);
    core->Tick();

    QTableWidget* table = dashboard->alarms()->table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("No Report"));
    // The mark is looked for within a second on either side of the test's clock, which
    // AdvanceSeconds does not move.
    const qint64 now = clock.NowMilliseconds();
    const std::vector<AlarmMark> marks = trends->alarmMarks(now - 1000, now + 1000);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].text, QStringLiteral("No Report"));
}

// A lost port makes values and lamps stale, as silence does, until a report
// is shown again: opening the port again is not enough.
TEST_F(DashboardTest, ALostPortLooksStaleUntilAReportIsShownAgain)
{
    // The core opens the port through this link, so a second pseudo terminal with another path can
    // later take the place of the first under the same name.
    const QString link = temp.file(QStringLiteral("unit-line"));
    auto line = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(QFile::link(QString::fromStdString(line->slavePath()), link));
    StartOnDevice(2, link, "[Alarm]\nSilenceSeconds=3\n");
    ShowDashboard();
    // Tile and lamps must both be stale; the checks after the last report look at them one by one,
    // as a false result here could come from either.
    const auto stale = [this] { return dashboard->tile(ReportValue::DcVoltage)->stale() && dashboard->lamps()->stale(); };
    core->AssembleReceived(ExampleReport());  // waits for the next repaint

    line->closeMaster();
    ASSERT_TRUE(WaitFor([this] { return !core->PortOpened(); }));
    EXPECT_EQ(dashboard->banner()->text(), QStringLiteral("Lost COMM:2"));
    EXPECT_TRUE(stale());
    // Paints the report that was waiting when the port was lost. Its value must appear, and must
    // not make the tile look current.
    dashboard->showLatest();
    EXPECT_EQ(dashboard->tile(ReportValue::DcVoltage)->text(), QStringLiteral("220")) << "the last reading, shown";
    EXPECT_TRUE(stale()) << "a reading from before the loss is not current";

    // QFile::link does not replace an existing file, so the old link has to go first.
    QFile::remove(link);
    line = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(QFile::link(QString::fromStdString(line->slavePath()), link));
    // The core tries the port again from its tick, once some time has passed.
    AdvanceSeconds(1);
    core->Tick();
    ASSERT_TRUE(core->PortOpened());
    EXPECT_FALSE(dashboard->banner()->isVisible());
    EXPECT_TRUE(stale()) << "open again, but nothing new from the unit yet";

    core->AssembleReceived(OtherReport());
    dashboard->showLatest();
    EXPECT_FALSE(dashboard->tile(ReportValue::DcVoltage)->stale());
    EXPECT_FALSE(dashboard->lamps()->stale());
    EXPECT_EQ(dashboard->tile(ReportValue::DcVoltage)->text(), QStringLiteral("199"));
}

// The settings say whether an alarm not yet acknowledged flashes in the list.
TEST_F(DashboardTest, AnUnacknowledgedAlarmFlashesUnlessTheSettingsSayNot)
{
    struct Case {
        const char* settings;
        bool flashes;
    };
    for (const Case& c : {Case{"", true}, Case{"[Dashboard]\nFlash=0\n", false}}) {
        SCOPED_TRACE(c.settings);
        // The second case starts a new core, so the dashboard of the first must be gone before
        // that. In the first case there is nothing to take down.
        TearDown();
        OpenDashboard(c.settings);
        core->AssembleReceived(ReportWithStatus(0xF0, 0x00));
        QTableWidget* table = dashboard->alarms()->table();
        ASSERT_GE(table->rowCount(), 1);
        const QColor before = table->item(0, 0)->background().color();
        // Called directly instead of waiting for a timer, so the colour changes once at a known
        // moment.
        dashboard->alarms()->blink();
        EXPECT_EQ(table->item(0, 0)->background().color() != before, c.flashes);
        // Checked in both cases: without flashing, the alarm still stands on the colour of one not
        // acknowledged.
        EXPECT_EQ(before.rgb(), AlarmColours::RaisedUnacknowledged.background);
    }
}

// The header follows the unit in words and counts up on the test's clock,
// also when the dashboard is opened after the trouble began.
TEST_F(DashboardTest, TheHeaderSaysInWordsWhetherTheUnitIsRecordedAndSinceWhenNot)
{
    PseudoTerminal line;
    StartOnDevice(2, QString::fromStdString(line.slavePath()), "[Alarm]\nSilenceSeconds=3\n");
    // Two times have to move together: clock.now is the time of day that the header shows, while
    // AdvanceSeconds moves the time by which the core measures silence.
    const auto pass = [this](int seconds) {
        clock.now = clock.now.addSecs(seconds);
        AdvanceSeconds(seconds);
        core->Tick();
    };
    // Refreshes first, because the labels follow the clock only then, and joins the three texts so
    // that one comparison shows them all.
    const auto header = [this] {
        dashboard->refresh();
        DashboardHeader* h = dashboard->header();
        return (h->stateLabel()->text() + QStringLiteral(" | ") + h->lastReportLabel()->text() + QStringLiteral(" | ")
                + h->clockLabel()->text())
            .toStdString();
    };
    core->AssembleReceived(ExampleReport());  // 20:39:05
    pass(3);
    ShowDashboard();  // opened late: silent already
    EXPECT_EQ(dashboard->header()->unitLabel()->text(), QStringLiteral("quenmark")) << "the settings file's name";
    EXPECT_EQ(header(), "No report since 20:39:05 (00:00:03) | Last report 20:39:05 | 2007/07/17 20:39:08");
    // 751 seconds on top of the 3 make 754, which is 00:12:34. The core gets no tick here, so the
    // header must count from the clock alone.
    clock.now = clock.now.addSecs(12 * 60 + 31);
    EXPECT_EQ(header(), "No report since 20:39:05 (00:12:34) | Last report 20:39:05 | 2007/07/17 20:51:39");
    const QString silentStyle = dashboard->header()->stateLabel()->styleSheet();

    core->AssembleReceived(OtherReport());
    EXPECT_EQ(header(), "Recording | Last report 20:51:39 | 2007/07/17 20:51:39");
    EXPECT_NE(dashboard->header()->stateLabel()->styleSheet(), silentStyle) << "the trouble has its own face";

    line.closeMaster();
    ASSERT_TRUE(WaitFor([this] { return !core->PortOpened(); }));
    // The port was lost at 20:51:39, with the clock standing still while the test waited, so 65
    // seconds later the header says 00:01:05.
    clock.now = clock.now.addSecs(65);
    EXPECT_EQ(header(), "Port lost since 20:51:39 (00:01:05) | Last report 20:51:39 | 2007/07/17 20:52:44");
    // A day later the hours run on to 24 instead of starting again at 0, and the past times carry
    // their date because they are no longer of today.
    clock.now = clock.now.addDays(1);
    EXPECT_EQ(header(),
              "Port lost since 2007/07/17 20:51:39 (24:01:05) | Last report 2007/07/17 20:51:39 | 2007/07/18 20:52:44");
}

TEST_F(DashboardTest, TheHeaderSaysNotRecordingWithoutAnOpenPortAndNamesTheUnit)
{
    OpenDashboard("[MQTT]\nUnit=Press 7\n");  // COM0: no port to open
    dashboard->refresh();
    EXPECT_EQ(dashboard->header()->stateLabel()->text(), QStringLiteral("Not recording"));
    EXPECT_EQ(dashboard->header()->lastReportLabel()->text(), QStringLiteral("Last report none"));
    EXPECT_EQ(dashboard->header()->unitLabel()->text(), QStringLiteral("Press 7"));
}

namespace {

// The controls of `window` that Tab reaches, and those of them that look
// the same with the focus as without.
std::pair<int, QStringList> UnmarkedControls(QWidget& window)
{
    // Widgets get the keyboard focus only in the active window. If it does not become active, the
    // count of 0 and the text in the list make the caller's checks fail with a reason.
    window.activateWindow();
    if (!QTest::qWaitFor([&window] { return window.isActiveWindow(); }, 1000))
        return {0, {QStringLiteral("the window never became active")}};
    QStringList unmarked;
    int controls = 0;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(&window))
            continue;
        ++controls;
        // Takes the focus off the control before it, and off this one if it had it already, so
        // that the first picture is without.
        window.setFocus();
        const QImage without = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        // A control that refuses the focus counts as unmarked too.
        if (!control->hasFocus() || control->grab().toImage() == without)
            unmarked << control->metaObject()->className() + QStringLiteral(" ") + control->objectName()
                            + control->property("text").toString();
    }
    return {controls, unmarked};
}

} // namespace

// Tab reaches every control, and each looks different while it has the
// focus: on the dashboard and in its export dialog.
TEST_F(DashboardTest, EveryControlShowsWhenItHasTheKeyboardFocus)
{
    auto& d = OpenDashboard();
    const auto [controls, unmarked] = UnmarkedControls(d);
    EXPECT_GE(controls, 3) << "the buttons and the alarm table at least";
    EXPECT_EQ(unmarked.join(QStringLiteral(", ")).toStdString(), "");

    // The click has to return while the dialog is open, as the next lines work on it.
    d.exportButton()->click();
    ASSERT_NE(d.exportDialog(), nullptr);
    const auto [dialogControls, dialogUnmarked] = UnmarkedControls(*d.exportDialog());
    EXPECT_GE(dialogControls, 5);
    EXPECT_EQ(dialogUnmarked.join(QStringLiteral(", ")).toStdString(), "");
}

// Events, values and flashes each ask for a repaint, many a second at line
// rate: the dashboard paints them together, at most five times a second.
TEST_F(DashboardTest, ManyChangesASecondArePaintedTogether)
{
    auto& d = OpenDashboard();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Lets the painting that belongs to the opening pass before the counter is installed.
    QTest::qWait(250);
    EventCounter paints(QEvent::Paint);
    // A table is a scroll area and draws its rows on the viewport, so that is where the paint
    // events arrive.
    d.events()->table()->viewport()->installEventFilter(&paints);
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < 30; ++i) {
        core->Happen({.kind = EventKind::Remark, .text = "remark " + std::to_string(i)});
        QTest::qWait(10);
    }
    EXPECT_GE(paints.count, 1);
    // The limit follows the time really taken: 30 events in 300 ms allow 300 / 200 + 2 = 3 paints,
    // and a slow machine that needs 700 ms may have 5.
    EXPECT_LE(paints.count, took.elapsed() / 200 + 2) << paints.count << " paints in " << took.elapsed() << " ms";
}

// Lamps that change, a new second, events beyond what the list shows: each
// repaints its own widget, not every widget beneath it down to the window.
TEST_F(DashboardTest, ChangesInsideTheLampsTheHeaderAndTheEventsRepaintNothingBeneathThem)
{
    auto& d = OpenDashboardWithAListOfEvents();
    // The scroll bar must be there already. If it appeared during the test, the list would be laid
    // out anew and the panel painted for that reason.
    ASSERT_TRUE(d.events()->table()->verticalScrollBar()->isVisible());
    EventCounter windowPaints(QEvent::Paint), panelPaints(QEvent::Paint);
    d.installEventFilter(&windowPaints);
    d.events()->installEventFilter(&panelPaints);

    const bool wasLit = d.lamps()->lit(0);
    // The second status byte stays at 0xFF, so no alarm is raised to change the list or its
    // colours; the first one changes the lamps.
    core->AssembleReceived("22004512305000200035040" + std::string("F0FFx\n"));
    d.showLatest();
    QTest::qWait(250);
    // Had the lamp stayed the same, a count of zero would prove nothing.
    ASSERT_NE(d.lamps()->lit(0), wasLit);
    EXPECT_EQ(windowPaints.count, 0) << "a lamp";

    clock.now = clock.now.addSecs(1);
    d.refresh();
    QTest::qWait(250);
    EXPECT_EQ(windowPaints.count, 0) << "a new second";

    // These go beyond the rows in sight, and the scroll bar changes with them. The counters were
    // not set back, so the last check covers the lamp and the clock as well.
    for (int i = 0; i < 5; ++i)
        core->Happen({.kind = EventKind::Remark, .text = "later " + std::to_string(i)});
    QTest::qWait(250);
    EXPECT_EQ(panelPaints.count, 0) << "new events";
    EXPECT_EQ(windowPaints.count, 0) << "new events";
}

// The widgets that fill their own ground fill it in the colour that was
// beneath them: the window looks the same with their fills taken away.
TEST_F(DashboardTest, TheGroundsTheWidgetsFillAreTheColoursBeneathThem)
{
    auto& d = OpenDashboardWithAListOfEvents();
    d.refresh();
    QTest::qWait(250);
    const QImage filled = d.grab().toImage();
    // Eight widgets in all: the lamps, the header, and for both lists the viewport, the heading's
    // viewport and the container that Qt puts around the scroll bar.
    std::vector<QWidget*> grounds{d.lamps(), d.header()};
    for (QTableView* list : {static_cast<QTableView*>(d.events()->table()), static_cast<QTableView*>(d.alarms()->table())})
        grounds.insert(grounds.end(), {list->viewport(), list->horizontalHeader()->viewport(),
                                       list->verticalScrollBar()->parentWidget()});
    for (QWidget* ground : grounds) {
        // Without this a widget that fills nothing would pass unnoticed, since taking away its
        // fill changes no pixel.
        ASSERT_TRUE(ground->autoFillBackground());
        ground->setAutoFillBackground(false);
    }
    d.repaint();
    // Where a fill is gone, the ground of the widget beneath shows through, so a wrong colour
    // would make the pictures differ.
    EXPECT_EQ(d.grab().toImage(), filled);
}

// A new value five times a second in each of seven tiles, a new second on
// the header's clock: each repaints its label and lays out nothing else of
// the window; the digits repaint without the tile beneath them.
TEST_F(DashboardTest, NewValuesAndSecondsLayOutNothingButTheirLabels)
{
    auto& d = OpenDashboard("[SYSTEM]\nVIEW=0\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    core->AssembleReceived(ExampleReport());
    d.showLatest();
    QTest::qWait(50);  // what the first values and the opening laid out
    // Qt sends a LayoutRequest when a widget's wish for room changes. The window's own count shows
    // whether a label has passed such a change up to it.
    EventCounter layouts(QEvent::LayoutRequest);
    d.installEventFilter(&layouts);
    EventCounter tilePaints(QEvent::Paint);
    d.tile(ReportValue::DcVoltage)->installEventFilter(&tilePaints);
    // The voltage goes from 220 to 231 and the current from 4.5 to 4.6, with the same number of
    // digits.
    core->AssembleReceived("23104612305000200035040" + std::string("0FFFx\n"));
    d.showLatest();
    QTest::qWait(250);  // past the capped repaint
    EXPECT_EQ(d.tile(ReportValue::DcVoltage)->text(), QStringLiteral("231"));
    EXPECT_EQ(layouts.count, 0) << "a new value";
    EXPECT_EQ(tilePaints.count, 0) << "the digits draw their own ground";

    // Kept so that the test can show that the clock's text really changed while nothing was laid
    // out.
    const QString shown = d.header()->clockLabel()->text();
    clock.now = clock.now.addSecs(1);
    d.refresh();
    QTest::qWait(50);
    EXPECT_NE(d.header()->clockLabel()->text(), shown);
    EXPECT_EQ(layouts.count, 0) << "a new second";
}
