// The trend filled from the reading store in the background: the dashboard
// shows and the port opens while the fill still waits, the fill runs on a
// thread of its own and shows its progress, reports recorded meanwhile stay
// on top, and a past range can be shown from the store instead of the live
// trend.
#include "alarms/AlarmTracker.h"
#include "dashboard/DashboardWindow.h"
#include "store/StoreFixture.h"
#include "support/PseudoTerminal.h"
#include "trends/TrendFill.h"
#include "trends/TrendView.h"

#include <QApplication>
#include <QProgressBar>
#include <future>
#include <limits>
#include <qcustomplot.h>
#include <thread>

namespace {

constexpr std::int64_t Minute = 60'000;
constexpr std::int64_t Hour = 60 * Minute;
constexpr std::int64_t Whole = std::numeric_limits<std::int64_t>::max();
// With Whole, spans all 64-bit times, so a query between the two leaves no bucket out.
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::min();

// A fill that waits until the test opens the gate, then adds one second of
// 150 V an hour before `nowMs`; it notes the thread it ran on.
struct GatedRead {
    std::int64_t nowMs;
    // A shared_future and a plain pointer keep this struct copyable, which a future or a promise
    // held as a member would not.
    std::shared_future<void> gate;
    // Belongs to the fixture and has to outlive the read. A promise takes one value, so each test
    // can run one such read.
    std::promise<std::thread::id>* ranOn;
    std::string error;

    bool operator()(TrendRecorder& into, const TrendRecorder::GoOn& goOn, std::string& failure) const
    {
        // Told before the wait, so a test can ask for the thread while the gate is still shut.
        ranOn->set_value(std::this_thread::get_id());
        goOn(0.25);
        gate.wait();
        const ReportValues volts{150, 4.5, 12.3, 50, 20, 35, 40};
        MonitorObserver& observer = into;
        observer.reportDecoded(Reading{QDateTime(), nowMs - Hour, volts, {}, {}}, true);
        // The bucket is already recorded at this point, so a read that fails still leaves one
        // second behind.
        failure = error;
        return error.empty();
    }
};

class TrendFillTest : public StoreFixture {
protected:
    std::vector<TrendBucket> Voltages(const TrendRecorder& trend) const
    {
        return trend.model().buckets(ReportValue::DcVoltage, Never, Whole);
    }

    // The dashboard on the started core, with the trend among its listeners.
    DashboardWindow& ShowDashboard()
    {
        // The core must have been started by now, and the trend has to listen before the report
        // below is assembled, or it would miss it.
        core->addObserver(trend);
        tracker = std::make_unique<AlarmTracker>(*core);
        dashboard = std::make_unique<DashboardWindow>(DashboardWindow::Parts{*core, *tracker, trend, clock});
        dashboard->show();
        core->AssembleReceived(ExampleReport());
        dashboard->refresh();
        return *dashboard;
    }

    void TearDown() override
    {
        // The dashboard refers to the tracker and the core, and the tracker to the core, so they
        // go in that order. The trend is a member of this class and is destroyed before the base's
        // core, which must not keep it as a listener. The core is null in tests that start none.
        dashboard.reset();
        tracker.reset();
        if (core)
            core->removeObserver(trend);
    }

    QProgressBar* Progress(QWidget& view) const
    {
        return view.findChild<QProgressBar*>(QStringLiteral("TrendFillProgress"));
    }

    // Fulfilled by the test to open the gate of a GatedRead.
    std::promise<void> open;
    std::promise<std::thread::id> ranOn;
    TrendRecorder trend;
    std::unique_ptr<AlarmTracker> tracker;
    std::unique_ptr<DashboardWindow> dashboard;
};

// Gathers the values on the first plot's left axis; NaN points are breaks in the line and are left
// out.
std::vector<double> VoltagesDrawn(QCustomPlot& plot)
{
    std::vector<double> drawn;
    for (QCPGraph* graph : plot.axisRects().front()->axis(QCPAxis::atLeft)->graphs()) {
        for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd(); ++point) {
            if (!std::isnan(point->value))
                drawn.push_back(point->value);
        }
    }
    return drawn;
}

} // namespace

TEST_F(TrendFillTest, TheDashboardShowsAndThePortOpensWhileTheFillStillWaits)
{
    PseudoTerminal line;
    const std::int64_t nowMs = clock.now.toMSecsSinceEpoch();
    // Differs from the empty string that stands for success, so the later check also proves that
    // the callback ran.
    std::string told = "not yet";
    // As the program does it: the fill starts after the settings, before the
    // port opens.
    TrendFill fill(trend, GatedRead{nowMs, open.get_future().share(), &ranOn, {}},
                   [&told](const std::string& error) { told = error; });
    StartOnDevice(2, QString::fromStdString(line.slavePath()));
    DashboardWindow& window = ShowDashboard();

    EXPECT_TRUE(log.notices.contains(QStringLiteral("port_opened 2")));
    EXPECT_TRUE(window.isVisible());
    // Blocks until the read has begun on its thread, which by then is held at the gate.
    EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id()) << "never on the core's thread";
    // The read's 0.25 arrives from another thread, so it is waited for; the bar then shows it as
    // 25.
    ASSERT_TRUE(CoreFixture::WaitFor([&] { return trend.filling() == 0.25; }));
    window.refresh();
    EXPECT_TRUE(Progress(window)->isVisible());
    EXPECT_EQ(Progress(window)->value(), 25);
    EXPECT_FALSE(fill.finished());
    ASSERT_EQ(Voltages(trend).size(), 1u) << "the live report, recorded meanwhile";

    open.set_value();
    ASSERT_TRUE(CoreFixture::WaitFor([&] { return fill.finished(); }));
    EXPECT_EQ(told, "");
    window.refresh();
    EXPECT_FALSE(Progress(window)->isVisible());
    const auto volts = Voltages(trend);
    // The filled second was added after the live one but comes first, as buckets are in order of
    // time.
    ASSERT_EQ(volts.size(), 2u) << "the hour-old second under the live one";
    EXPECT_EQ(volts[0].secondMs, nowMs - Hour);
    EXPECT_DOUBLE_EQ(volts[0].last, 150);
    EXPECT_DOUBLE_EQ(volts[1].last, 220);
    EXPECT_EQ(trend.model().newestMs(), nowMs);
}

TEST_F(TrendFillTest, AFailedReadIsToldAndWhatWasReadStays)
{
    const std::int64_t nowMs = clock.now.toMSecsSinceEpoch();
    std::string told;
    // Opened beforehand, so this read runs straight through.
    open.set_value();
    TrendFill fill(trend, GatedRead{nowMs, open.get_future().share(), &ranOn, "disk I/O error"},
                   [&told](const std::string& error) { told = error; });
    ASSERT_TRUE(CoreFixture::WaitFor([&] { return fill.finished(); }));
    EXPECT_EQ(told, "disk I/O error");
    // The second recorded before the failure was reported.
    EXPECT_EQ(Voltages(trend).size(), 1u);
    EXPECT_FALSE(trend.filling());
}

TEST_F(TrendFillTest, AFillStillWaitingIsStoppedWhenItGoesAndTheTrendKeepsWhatItHad)
{
    const std::int64_t nowMs = clock.now.toMSecsSinceEpoch();
    auto gate = open.get_future().share();
    {
        // The block's end destroys the fill while it is still reading, which makes goOn return
        // false. The read then goes on through GatedRead, which needs the gate open to return, and
        // adds a second that must not reach the trend.
        TrendFill fill(trend, [&](TrendRecorder& into, const TrendRecorder::GoOn& goOn, std::string& error) {
            // Reads until told to stop, as a long store would.
            while (goOn(0.5))
                std::this_thread::yield();
            return GatedRead{nowMs, gate, &ranOn, {}}(into, goOn, error);
        });
        open.set_value();
    }
    // Runs calls still queued for this thread, so that a late addition by the fill would show in
    // the checks below.
    QApplication::processEvents();
    EXPECT_TRUE(trend.model().empty());
    EXPECT_FALSE(trend.filling());
}

TEST_F(TrendFillTest, APastRangeReadFromTheStoreIsShownUntilTheLiveTrendIsAskedFor)
{
    Open();
    // 360 equal reports, one every 10 s, from three hours back to just short of two.
    for (std::int64_t t = -3 * Hour; t < -2 * Hour; t += 10'000)
        Report(t, 150);
    // Its other value starts a second row, and would give it away if it were drawn with the range.
    Report(-2 * Hour + 5000, 170);  // after the range
    Tick(0);
    const std::int64_t nowMs = StartMs();
    MonitorObserver& live = trend;
    // The voltage tells the source: 150 is the stored range, 170 the store beyond it, 220 the live
    // trend.
    live.reportDecoded(Reading{QDateTime(), nowMs, {220, 4.5, 12.3, 50, 20, 35, 40}, {}, {}}, true);
    TrendView view(trend);
    view.resize(1000, 800);
    view.show();
    view.refresh(nowMs);
    auto& plot = *view.findChild<QCustomPlot*>();
    // The axis counts in seconds, hence the divisions by 1000.0 in the checks.
    const auto timeAxis = [&] { return plot.axisRects().front()->axis(QCPAxis::atBottom)->range(); };

    ASSERT_EQ(Rows().size(), 2u) << "the equal reports folded into one row";
    // Read in the background into a recorder of its own, as for the history.
    auto past = std::make_shared<TrendRecorder>();
    TrendFill fill(*past, TrendFill::FromStore(store->path(), nowMs - 3 * Hour, nowMs - 2 * Hour));
    ASSERT_TRUE(CoreFixture::WaitFor([&] { return fill.finished(); }));
    view.showRange(past, nowMs - 3 * Hour, nowMs - 2 * Hour);
    EXPECT_TRUE(view.showingRange());
    EXPECT_EQ(timeAxis(), QCPRange((nowMs - 3 * Hour) / 1000.0, (nowMs - 2 * Hour) / 1000.0));
    // Without this check the loop below would pass on an empty plot.
    ASSERT_FALSE(VoltagesDrawn(plot).empty()) << "the folded row drawn as the steady value it stands for";
    for (const double volts : VoltagesDrawn(plot))
        EXPECT_DOUBLE_EQ(volts, 150) << "the range's readings alone";
    view.refresh(nowMs + 1000);
    EXPECT_EQ(timeAxis().upper, (nowMs - 2 * Hour) / 1000.0) << "time going on moves no past range";

    view.showLive();
    EXPECT_FALSE(view.showingRange());
    // The live axis ends at the time of the last refresh, which was made while the past range was
    // showing.
    EXPECT_EQ(timeAxis().upper, (nowMs + 1000) / 1000.0);
    ASSERT_FALSE(VoltagesDrawn(plot).empty());
    for (const double volts : VoltagesDrawn(plot))
        EXPECT_DOUBLE_EQ(volts, 220) << "the live trend again";
}

TEST_F(TrendFillTest, TheDashboardsTrendTakesItsRangesFromTheSettingsAndTellsABadOne)
{
    // One range that cannot be read and one good one, so the test shows that the first does not
    // spoil the second.
    Start("[Trend]\nRange.dc_voltage=abc\nRange.frequency=10,30\n");
    DashboardWindow& window = ShowDashboard();

    EXPECT_TRUE(log.notices.contains(QStringLiteral("problem: [Trend] Range.dc_voltage=abc: is not two numbers "
                                                    "low,high (such as 180,260); the scale is fitted to the values "
                                                    "instead")))
        << log.notices.join('\n').toStdString();
    auto& plot = *window.trend()->findChild<QCustomPlot*>();
    EXPECT_EQ(plot.axisRects()[2]->axis(QCPAxis::atLeft)->range(), QCPRange(10, 30)) << "the kilohertz plot";
    // With its setting refused, the voltage scale is fitted around the one report's 220 V, 5 V to
    // either side.
    EXPECT_EQ(plot.axisRects()[0]->axis(QCPAxis::atLeft)->range(), QCPRange(215, 225)) << "220 V, fitted";
}
