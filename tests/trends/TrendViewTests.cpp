// The trend view on the offscreen platform: the drawn time range of each
// window, pause, the value under the cursor and the alarm marks, read back
// from the plotting library's own objects.
#include "trends/TrendView.h"

#include "monitor/Reading.h"
#include "trends/TrendRecorder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace {

constexpr std::int64_t Now = 1'184'700'000'000;
constexpr std::int64_t Minute = 60'000;
constexpr std::int64_t Hour = 60 * Minute;

// Graphs come two per value, in the order of the plots: the full-rate line
// and the band of each pixel column's minimum and maximum.
constexpr int VoltageLine = 0;
constexpr int VoltageBand = 1;  // each column's minimum and maximum

class TrendViewTest : public ::testing::Test {
protected:
    // Eight hours of reports, ten a second, the voltage rising by one a
    // second from 100.
    void FillEightHours()
    {
        for (std::int64_t t = Now - 8 * Hour; t <= Now; t += 100)
            Report(t, 100 + static_cast<double>((t - (Now - 8 * Hour)) / 1000));
    }

    void Report(std::int64_t timeMs, double volts)
    {
        MonitorObserver& observer = recorder;
        observer.reportDecoded(Reading{QDateTime(), timeMs, {volts, 4.5, 12.3, 50, 20, 35, 40}, {}, {}}, true);
    }

    // The view laid out at a size, so that pixels mean something.
    TrendView& ShownView()
    {
        view.resize(1200, 900);
        view.show();
        QApplication::processEvents();
        return view;
    }

    QCustomPlot& Plot() { return *view.findChild<QCustomPlot*>(); }
    QCPAxisRect& FirstPlot() { return *Plot().axisRects().front(); }

    // The drawn time range of every plot, which must agree.
    std::pair<std::int64_t, std::int64_t> DrawnRange()
    {
        const QCPRange range = FirstPlot().axis(QCPAxis::atBottom)->range();
        for (QCPAxisRect* rect : Plot().axisRects())
            EXPECT_EQ(rect->axis(QCPAxis::atBottom)->range(), range);
        return {std::llround(range.lower * 1000), std::llround(range.upper * 1000)};
    }

    // Every plot's value scale, top to bottom; the voltage's first.
    std::vector<std::pair<double, double>> ValueScales()
    {
        std::vector<std::pair<double, double>> scales;
        for (QCPAxisRect* rect : Plot().axisRects())
            scales.emplace_back(rect->axis(QCPAxis::atLeft)->range().lower, rect->axis(QCPAxis::atLeft)->range().upper);
        return scales;
    }

    // Reports once a second over (fromMs, toMs], each drawn as it comes when
    // `drawn`, as the dashboard's one-second redraw does.
    void SteadyReports(std::int64_t fromMs, std::int64_t toMs, double volts, bool drawn)
    {
        for (std::int64_t t = fromMs + 1000; t <= toMs; t += 1000) {
            Report(t, volts);
            if (drawn)
                view.refresh(t);
        }
    }

    void MoveMouseTo(std::int64_t timeMs, QCPAxisRect& rect)
    {
        const QPointF at(rect.axis(QCPAxis::atBottom)->coordToPixel(static_cast<double>(timeMs) / 1000), rect.center().y());
        QMouseEvent move(QEvent::MouseMove, at, Plot().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Plot(), &move);
    }

    // The label's parts: the time, then one value after the other.
    std::string LabelPart(int part) const
    {
        return view.valueUnderCursor().section(QStringLiteral("  "), part, part).toStdString();
    }

    template <typename Item>
    QList<Item*> Items()
    {
        QList<Item*> found;
        for (int i = 0; i < Plot().itemCount(); ++i) {
            if (auto* item = qobject_cast<Item*>(Plot().item(i)))
                found << item;
        }
        return found;
    }

    TrendRecorder recorder;
    TrendView view{recorder};
};

struct SteadyCase {
    const char* name;
    std::chrono::seconds window;
    double volts;  // the same for eight hours up to Now
    bool reportsGoOn;  // or the unit falls silent at Now
    std::pair<double, double> voltageScale;
};

void PrintTo(const SteadyCase& c, std::ostream* out)
{
    *out << c.name;
}

class SteadyTrendTest : public TrendViewTest, public ::testing::WithParamInterface<SteadyCase> {};

} // namespace

TEST_F(TrendViewTest, EachWindowDrawsItsSpanUpToNowFromSamplesOrFromEnvelopes)
{
    struct Case {
        std::chrono::seconds span;
        bool fullRate;
    };
    const Case cases[] = {
        {std::chrono::minutes(1), true},
        {std::chrono::minutes(10), true},
        {std::chrono::hours(1), false},
        {std::chrono::hours(8), false},
    };
    FillEightHours();
    ShownView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span.count());
        view.setWindow(c.span);
        view.refresh(Now);
        const std::int64_t spanMs = c.span.count() * 1000;
        EXPECT_EQ(DrawnRange(), std::make_pair(Now - spanMs, Now));
        const int linePoints = Plot().graph(VoltageLine)->dataCount();
        const int envelopePoints = Plot().graph(VoltageBand)->dataCount() / 2;
        if (c.fullRate) {
            EXPECT_EQ(linePoints, spanMs / 100 + (c.span < std::chrono::minutes(10) ? 1 : 0));
            EXPECT_EQ(envelopePoints, 0);
        } else {
            EXPECT_EQ(linePoints, 0);
            EXPECT_GT(envelopePoints, 100);
            EXPECT_LE(envelopePoints, FirstPlot().width() + 1) << "one point per pixel column at most";
        }
    }
}

TEST_F(TrendViewTest, ReportsDenserThanThePixelsAreDrawnAsABand)
{
    // Ten minutes at the line's rate: about 130 reports a second.
    for (std::int64_t t = Now - 10 * Minute; t <= Now; t += 8)
        Report(t, 200 + static_cast<double>(t % 7));
    ShownView();
    view.setWindow(std::chrono::minutes(10));
    view.refresh(Now);
    EXPECT_EQ(Plot().graph(VoltageLine)->dataCount(), 0);
    const int columns = Plot().graph(VoltageBand)->dataCount() / 2;
    EXPECT_GT(columns, 100);
    // As wide as the plot was when drawn; its axis labels may since have
    // taken a few pixels.
    EXPECT_LE(columns, Plot().width());
    MoveMouseTo(Now - Minute, FirstPlot());
    EXPECT_EQ(LabelPart(1), "DC voltage 200–206 V");
}

TEST_F(TrendViewTest, PausedTheDrawnRangeStaysAndResumingCatchesUp)
{
    FillEightHours();
    ShownView();
    view.setWindow(std::chrono::minutes(1));
    view.refresh(Now - 5000);
    view.setPaused(true);
    EXPECT_TRUE(view.paused());

    view.refresh(Now);
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 5000 - Minute, Now - 5000));
    view.setWindow(std::chrono::minutes(10));
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 5000 - 10 * Minute, Now - 5000)) << "a new window, still paused";

    view.setPaused(false);
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 10 * Minute, Now));
}

TEST_F(TrendViewTest, TheLabelTellsTheValuesDrawnUnderTheCursor)
{
    for (std::int64_t t = Now - 30'000; t < Now - 20'000; t += 100)
        Report(t, (t / 100) % 2 ? 218 : 221);
    Report(Now - 10'000, 220);
    Report(Now - 9'900, 221);
    ShownView().setWindow(std::chrono::minutes(1));
    view.refresh(Now);

    // Half a second before the sample: a pixel is some 50 ms here.
    MoveMouseTo(Now - 10'500, FirstPlot());
    EXPECT_EQ(LabelPart(1), "DC voltage 220 V");
    EXPECT_EQ(LabelPart(0).substr(0, 9), QDateTime::fromMSecsSinceEpoch(Now - 10'500).toString("hh:mm:ss.").toStdString());

    // The degrees plot tells both temperatures.
    MoveMouseTo(Now - 20'000, *Plot().axisRects()[3]);
    EXPECT_EQ(LabelPart(1) + " / " + LabelPart(2), "Temperature 1 35 ℃ / Temperature 2 40 ℃");

    // Over hours, a column's minimum and maximum.
    view.setWindow(std::chrono::hours(1));
    MoveMouseTo(Now - 25'000, FirstPlot());
    EXPECT_EQ(LabelPart(1), "DC voltage 218–221 V");
}

TEST_F(TrendViewTest, AlarmRaisesInTheWindowAreMarkedAcrossEveryPlot)
{
    FillEightHours();
    recorder.markAlarm(Now - 2 * Minute, QStringLiteral("ALARM"));  // before the window
    recorder.markAlarm(Now - 30'000, QStringLiteral("F. High"));
    recorder.markAlarm(Now - 30'000, QStringLiteral("Water 1"));
    ShownView().setWindow(std::chrono::minutes(1));
    view.refresh(Now);

    const auto lines = Items<QCPItemStraightLine>();
    ASSERT_EQ(lines.size(), Plot().axisRects().size()) << "one line through each plot";
    for (QCPItemStraightLine* line : lines)
        EXPECT_DOUBLE_EQ(line->point1->coords().x(), static_cast<double>(Now - 30'000) / 1000);
    const auto names = Items<QCPItemText>();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.front()->text(), QStringLiteral("F. High, Water 1"));

    view.setWindow(std::chrono::minutes(10));
    EXPECT_EQ(Items<QCPItemStraightLine>().size(), 2 * lines.size());
}

TEST_F(TrendViewTest, TheWheelZoomsInAndOutKeepingThePresentAtTheRightEdge)
{
    FillEightHours();
    ShownView().setWindow(std::chrono::minutes(10));
    view.refresh(Now);
    const QPointF at = FirstPlot().center();
    QWheelEvent in(at, Plot().mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Plot(), &in);
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 8 * Minute, Now));
    for (const QPushButton* window : view.findChildren<QPushButton*>())
        EXPECT_FALSE(window->isChecked()) << "a zoomed span is none of the windows: " << window->text().toStdString();

    for (int i = 0; i < 40; ++i) {
        QWheelEvent out(at, Plot().mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Plot(), &out);
    }
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 8 * Hour, Now)) << "never beyond what is kept";
}

// Two minutes of redraws once a second (enough to widen a scale that grows
// by a tenth a redraw over ten thousand times) leave every scale as the first
// redraw drew it: around a steady value, or where it was while a silent
// unit leaves nothing to draw.
TEST_P(SteadyTrendTest, KeepsAReadableScaleRedrawAfterRedraw)
{
    const SteadyCase& c = GetParam();
    SteadyReports(Now - 8 * Hour, Now, c.volts, false);
    ShownView().setWindow(c.window);
    view.refresh(Now);
    const auto first = ValueScales();
    EXPECT_EQ(first.front(), c.voltageScale);
    EXPECT_EQ(first[3], std::make_pair(34.75, 40.25)) << "both temperatures, 35 and 40, with room";
    for (std::int64_t t = Now + 1000; t <= Now + 2 * Minute; t += 1000) {
        if (c.reportsGoOn)
            Report(t, c.volts);
        view.refresh(t);
    }
    EXPECT_EQ(ValueScales(), first);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SteadyTrendTest,
    ::testing::Values(SteadyCase{"Zero", std::chrono::minutes(10), 0, true, {-1, 1}},
                      SteadyCase{"Positive", std::chrono::minutes(10), 220, true, {219, 221}},
                      SteadyCase{"Negative", std::chrono::minutes(10), -40, true, {-41, -39}},
                      SteadyCase{"PositiveOverHoursFromBuckets", std::chrono::hours(8), 220, true, {219, 221}},
                      SteadyCase{"SilentUnitNothingInTheWindow", std::chrono::minutes(1), 220, false, {219, 221}}),
    [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.name); });

TEST_F(TrendViewTest, TheScaleOfALongSteadyValueFollowsItsChange)
{
    SteadyReports(Now - 8 * Hour, Now - 2 * Minute, 220, false);
    ShownView().setWindow(std::chrono::minutes(1));
    SteadyReports(Now - 2 * Minute, Now, 220, true);
    SteadyReports(Now, Now + 30'000, 230, true);
    EXPECT_EQ(ValueScales().front(), std::make_pair(219.5, 230.5)) << "both values in the minute drawn";
    SteadyReports(Now + 30'000, Now + 2 * Minute, 230, true);
    EXPECT_EQ(ValueScales().front(), std::make_pair(229.0, 231.0)) << "the new value alone";
}
