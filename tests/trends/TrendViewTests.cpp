// The trend view on the offscreen platform: the drawn time range of each
// window, pause, the value under the cursor and the alarm marks, read back
// from the plotting library's own objects.
#include "trends/TrendView.h"

#include "monitor/Reading.h"
#include "trends/TrendRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <QRegularExpression>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace {

// Fills a recorder with made-up reports and alarms, lets a real trend view draw them and reads the
// outcome from the plot's graphs, axes, layout and painted pixels. The path is the same in most
// tests: reports into the recorder, the view shown at a fixed size, a window chosen, then refresh
// with the time to count as the present. Mouse, wheel and key events are sent straight to the
// widgets and take effect before the next check. Size and refresh come before pixel checks,
// because the position of a time depends on both.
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

    // Enters through the observer interface, as a decoded report from the core does, so no core is
    // needed. Only the voltage varies; the other values stay the same and so do their scales.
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

    // The pixel is worked out from the range now drawn, so the view has to be refreshed first. The
    // height, the middle of the given plot, decides which plot the cursor is in.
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

    // The alarm marks of each plot: the graphs on its hidden right axis.
    QList<QCPGraph*> MarkGraphs()
    {
        QList<QCPGraph*> marks;
        for (QCPAxisRect* rect : Plot().axisRects())
            marks << rect->axis(QCPAxis::atRight)->graphs();
        return marks;
    }

    // Declared before the view, which goes on reading from it: members are built in this order and
    // destroyed in the reverse.
    TrendRecorder recorder;
    TrendView view{recorder};
};

struct SteadyCase {
    const char* name;
    std::chrono::seconds window;
    double volts;  // the same for eight hours up to Now
    // When false, time goes on without reports until the one-minute window holds none.
    bool reportsGoOn;  // or the unit falls silent at Now
    std::pair<double, double> voltageScale;
};

// Without this GoogleTest would print a failing case as raw bytes. It finds the function because
// it is in the namespace of the type.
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
        // Each pixel column puts two points into the band, its minimum and its maximum.
        const int envelopePoints = Plot().graph(VoltageBand)->dataCount() / 2;
        if (c.fullRate) {
            // One minute at ten a second is 600 samples plus one, as both ends count. Over ten
            // minutes it is 6,000 without the extra one, because the model has already let go of
            // the sample exactly ten minutes old.
            EXPECT_EQ(linePoints, spanMs / 100 + (c.span < std::chrono::minutes(10) ? 1 : 0));
            EXPECT_EQ(envelopePoints, 0);
        } else {
            EXPECT_EQ(linePoints, 0);
            EXPECT_GT(envelopePoints, 100);
            EXPECT_LE(envelopePoints, FirstPlot().width() + 1) << "one point per pixel column at most";
        }
    }
}

// A tick at the right end of the time scale, as the present on a whole
// minute has it: its time is written in full, not under the legends.
TEST_F(TrendViewTest, TheTimeOfEveryTickIsWrittenInFullBesideTheLegends)
{
    FillEightHours();
    ShownView();
    for (const auto span : {std::chrono::minutes(1), std::chrono::minutes(10), std::chrono::minutes(60)}) {
        view.setWindow(span);
        view.refresh(Now);
        // The time labels are looked for under the lowest plot.
        const QCPAxisRect& lowest = *Plot().axisRects().back();
        const QCPAxis& time = *lowest.axis(QCPAxis::atBottom);
        const QFontMetrics metrics(time.tickLabelFont());
        // Without ticks the loop below would pass without having checked anything.
        ASSERT_FALSE(time.tickVector().isEmpty());
        for (qsizetype i = 0; i < time.tickVector().size(); ++i) {
            // The tick vector may hold ticks beyond the drawn range, and those have no label to
            // cut off.
            const double at = time.coordToPixel(time.tickVector()[i]);
            if (at < lowest.left() - 1 || at > lowest.right() + 1)
                continue;
            const QString& label = time.tickVectorLabels()[i];
            // A label is centred on its tick, so half its width reaches to the right of it and has
            // to fit into the outer margin.
            EXPECT_LE(at + metrics.horizontalAdvance(label) / 2.0, lowest.outerRect().right() + 1)
                << label.toStdString() << " in " << span.count() << " min";
        }
    }
}

TEST_F(TrendViewTest, ReportsDenserThanThePixelsAreDrawnAsABand)
{
    // Ten minutes at the line's rate: about 130 reports a second.
    for (std::int64_t t = Now - 10 * Minute; t <= Now; t += 8)
        Report(t, 200 + static_cast<double>(t % 7));
    ShownView();
    // The 75,001 reports are many times the pixels across, unlike the 6,000 of the test with ten a
    // second, which still make a line over the same window.
    view.setWindow(std::chrono::minutes(10));
    view.refresh(Now);
    EXPECT_EQ(Plot().graph(VoltageLine)->dataCount(), 0);
    const int columns = Plot().graph(VoltageBand)->dataCount() / 2;
    EXPECT_GT(columns, 100);
    // As wide as the plot was when drawn; its axis labels may since have
    // taken a few pixels.
    EXPECT_LE(columns, Plot().width());
    MoveMouseTo(Now - Minute, FirstPlot());
    // The times go up by 8 and the value is the remainder by 7, so seven reports in a row show
    // each value from 200 to 206. A column covers more than half a second and thus all of them.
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

    // The later time must not move the picture, but it is remembered: resuming below jumps to it
    // without another refresh.
    view.refresh(Now);
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 5000 - Minute, Now - 5000));
    view.setWindow(std::chrono::minutes(10));
    // Even the wider window ends at the time of the pause, not at the present given meanwhile.
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 5000 - 10 * Minute, Now - 5000)) << "a new window, still paused";

    view.setPaused(false);
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 10 * Minute, Now));
}

TEST_F(TrendViewTest, TheLabelTellsTheValuesDrawnUnderTheCursor)
{
    // Alternates between 218 and 221 for ten seconds, so a column over hours has a minimum and a
    // maximum that differ.
    for (std::int64_t t = Now - 30'000; t < Now - 20'000; t += 100)
        Report(t, (t / 100) % 2 ? 218 : 221);
    Report(Now - 10'000, 220);
    Report(Now - 9'900, 221);
    ShownView().setWindow(std::chrono::minutes(1));
    view.refresh(Now);

    // Half a second before the sample: a pixel is some 50 ms here.
    MoveMouseTo(Now - 10'500, FirstPlot());
    EXPECT_EQ(LabelPart(1), "DC voltage 220 V");
    // The time told is the cursor's, not the sample's. Only the part up to the seconds is
    // compared, because one pixel is worth several milliseconds; half past the second keeps that
    // error from crossing into another one.
    EXPECT_EQ(LabelPart(0).substr(0, 9), QDateTime::fromMSecsSinceEpoch(Now - 10'500).toString("hh:mm:ss.").toStdString());

    // The degrees plot tells both temperatures.
    MoveMouseTo(Now - 20'000, *Plot().axisRects()[3]);
    EXPECT_EQ(LabelPart(1) + " / " + LabelPart(2), "Temperature 1 35 ℃ / Temperature 2 40 ℃");

    // Over hours, a column's minimum and maximum.
    view.setWindow(std::chrono::hours(1));
    MoveMouseTo(Now - 25'000, FirstPlot());
    EXPECT_EQ(LabelPart(1), "DC voltage 218–221 V");
}

TEST_F(TrendViewTest, AlarmRaisesInTheWindowAreMarkedAcrossEveryPlotWithTheirNamesInTheTooltip)
{
    FillEightHours();
    recorder.markAlarm(Now - 2 * Minute, QStringLiteral("ALARM"));  // before the window
    recorder.markAlarm(Now - 30'000, QStringLiteral("F. High"));
    // Raised in the same millisecond as the one before, so the two share one stroke and their
    // names are joined in the tooltip.
    recorder.markAlarm(Now - 30'000, QStringLiteral("Water 1"));
    ShownView().setWindow(std::chrono::minutes(1));
    view.refresh(Now);

    const auto marks = MarkGraphs();
    ASSERT_EQ(marks.size(), Plot().axisRects().size()) << "one stroke through each plot";
    for (QCPGraph* graph : marks) {
        ASSERT_EQ(graph->dataCount(), 1);
        EXPECT_NEAR(graph->data()->constBegin()->key, static_cast<double>(Now - 30'000) / 1000, 0.1)
            << "within the pixel column of the raise";
    }
    // Moving in the third plot shows that the tooltip comes up in a plot other than the first.
    MoveMouseTo(Now - 30'000, *Plot().axisRects()[2]);
    EXPECT_EQ(Plot().toolTip(), QDateTime::fromMSecsSinceEpoch(Now - 30'000).toString("hh:mm:ss") + "  F. High, Water 1");
    MoveMouseTo(Now - 20'000, FirstPlot());
    EXPECT_EQ(Plot().toolTip(), QString()) << "away from the mark";

    // Ten minutes reach back to the raise of two minutes ago, which makes two marks.
    view.setWindow(std::chrono::minutes(10));
    EXPECT_EQ(MarkGraphs().front()->dataCount(), 2);
}

TEST_F(TrendViewTest, AFlappingAlarmMarksEachPixelColumnOnceAndCountsTheRaisesInTheTooltip)
{
    FillEightHours();
    // Raised every two seconds for an hour, another alarm now and then.
    for (std::int64_t t = Now - 2 * Hour; t < Now - Hour; t += 2000)
        recorder.markAlarm(t, QStringLiteral("F. Low"));
    // These raises fall on times that already have a "F. Low" and are entered after later ones, so
    // the recorder has to sort them in.
    for (std::int64_t t = Now - 2 * Hour; t < Now - Hour; t += 10 * Minute)
        recorder.markAlarm(t, QStringLiteral("Water 2"));
    ShownView().setWindow(std::chrono::hours(8));
    view.refresh(Now);

    const QCPAxis* time = FirstPlot().axis(QCPAxis::atBottom);
    const QCPGraph& marks = *MarkGraphs().front();
    // With about a thousand pixels for eight hours a column is some 29 seconds wide and takes in
    // about 14 raises. The hour then covers about 125 columns; one more or less depends on where
    // its ends fall.
    const double columnMs = 8.0 * Hour / FirstPlot().width();
    EXPECT_LE(marks.dataCount(), std::lround(Hour / columnMs) + 1) << "an hour's columns at most";
    EXPECT_GE(marks.dataCount(), std::lround(Hour / columnMs) - 1);
    std::set<int> columns;
    for (auto mark = marks.data()->constBegin(); mark != marks.data()->constEnd(); ++mark)
        columns.insert(static_cast<int>(std::floor(time->coordToPixel(mark->key))));
    EXPECT_EQ(static_cast<int>(columns.size()), marks.dataCount()) << "never two in one pixel column";

    // Into the pixel column of Water 2's raise, not the one its time is
    // nearest to.
    const QPointF at(std::floor(time->coordToPixel(static_cast<double>(Now - 2 * Hour) / 1000)), FirstPlot().center().y());
    QMouseEvent move(QEvent::MouseMove, at, Plot().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&Plot(), &move);
    const QString tip = Plot().toolTip();
    // How many raises a column holds depends on the width of the plot, so the pattern accepts any
    // number.
    EXPECT_TRUE(tip.contains(QRegularExpression(QStringLiteral("  F\\. Low ×\\d+, Water 2$")))) << tip.toStdString();
}

TEST_F(TrendViewTest, TheWheelZoomsInAndOutKeepingThePresentAtTheRightEdge)
{
    FillEightHours();
    ShownView().setWindow(std::chrono::minutes(10));
    view.refresh(Now);
    const QPointF at = FirstPlot().center();
    // An angle of 120 is one notch of an ordinary wheel. One notch in takes the span from ten
    // minutes to eight, four fifths of it, and the cut is all at the old end.
    QWheelEvent in(at, Plot().mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Plot(), &in);
    EXPECT_EQ(DrawnRange(), std::make_pair(Now - 8 * Minute, Now));
    for (const QPushButton* window : view.findChildren<QPushButton*>())
        EXPECT_FALSE(window->isChecked()) << "a zoomed span is none of the windows: " << window->text().toStdString();

    // From eight minutes to eight hours is sixty times the span. The notches that come after the
    // limit is reached must change nothing.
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
    // Not drawn as they come, so the first scale is made by the one refresh below with no earlier
    // scale to start from.
    SteadyReports(Now - 8 * Hour, Now, c.volts, false);
    ShownView().setWindow(c.window);
    view.refresh(Now);
    const auto first = ValueScales();
    EXPECT_EQ(first.front(), c.voltageScale);
    // The 35 and 40 with their margin span 5.5, less than 10, so the scale is 10 wide around 37.5.
    EXPECT_EQ(first[3], std::make_pair(32.5, 42.5)) << "both temperatures, 35 and 40, in at least 10 degrees";
    for (std::int64_t t = Now + 1000; t <= Now + 2 * Minute; t += 1000) {
        if (c.reportsGoOn)
            Report(t, c.volts);
        // In the silent case the last report leaves the window after a minute, and the second
        // minute of redraws finds nothing to draw.
        view.refresh(t);
    }
    EXPECT_EQ(ValueScales(), first);
}

// For a steady value each scale is 10 V wide with the value in the middle, whatever its sign: -40
// gives -45 to -35. The row over eight hours has to give the same from buckets as the others from
// samples.
INSTANTIATE_TEST_SUITE_P(
    Values, SteadyTrendTest,
    ::testing::Values(SteadyCase{"Zero", std::chrono::minutes(10), 0, true, {-5, 5}},
                      SteadyCase{"Positive", std::chrono::minutes(10), 220, true, {215, 225}},
                      SteadyCase{"Negative", std::chrono::minutes(10), -40, true, {-45, -35}},
                      SteadyCase{"PositiveOverHoursFromBuckets", std::chrono::hours(8), 220, true, {215, 225}},
                      SteadyCase{"SilentUnitNothingInTheWindow", std::chrono::minutes(1), 220, false, {215, 225}}),
    [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.name); });

TEST_F(TrendViewTest, TheScaleOfALongSteadyValueFollowsItsChange)
{
    SteadyReports(Now - 8 * Hour, Now - 2 * Minute, 220, false);
    ShownView().setWindow(std::chrono::minutes(1));
    // Drawn once a second from here on, so the scale has a past of its own before the value
    // changes.
    SteadyReports(Now - 2 * Minute, Now, 220, true);
    SteadyReports(Now, Now + 30'000, 230, true);
    // The minute drawn has 30 seconds of each value. Their span of 10 gets a twentieth on either
    // side, 0.5, which makes 219.5 to 230.5.
    EXPECT_EQ(ValueScales().front(), std::make_pair(219.5, 230.5)) << "both values in the minute drawn";
    SteadyReports(Now + 30'000, Now + 2 * Minute, 230, true);
    // By now the last 220 is two minutes old and outside the window, so the scale must have
    // narrowed again and not only widened.
    EXPECT_EQ(ValueScales().front(), std::make_pair(225.0, 235.0)) << "the new value alone, in at least 10 V";
}

namespace {

// The view with options of the test's, on the same kind of recorder.
class TrendOptionsTest : public TrendViewTest {
protected:
    // Builds a second view beside the fixture's own, which stays hidden, and replaces the one from
    // an earlier call. The tests read the plot through OptionedPlot, as Plot would give the hidden
    // view's.
    TrendView& ViewWith(const TrendOptions& options)
    {
        optioned = std::make_unique<TrendView>(recorder, options);
        optioned->resize(1200, 900);
        optioned->show();
        QApplication::processEvents();
        return *optioned;
    }
    QCustomPlot& OptionedPlot() { return *optioned->findChild<QCustomPlot*>(); }
    QCPRange VoltageScale() { return OptionedPlot().axisRects().front()->axis(QCPAxis::atLeft)->range(); }

    // As a member of the derived class it is destroyed before the recorder in the base, which it
    // reads from.
    std::unique_ptr<TrendView> optioned;
};

// Positions where a graph's data is NaN: where its line breaks.
int BreaksIn(const QCPGraph& graph)
{
    int breaks = 0;
    for (auto point = graph.data()->constBegin(); point != graph.data()->constEnd(); ++point)
        breaks += std::isnan(point->value) ? 1 : 0;
    return breaks;
}

// Undoes the gamma of each colour channel before weighting it, as contrast ratios are defined on
// linear light. The weights add up to 1, so white gives 1 and black 0.
double Luminance(QColor colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The contrast of a widget's text as painted: its most common colour (the
// background) against the colour that stands out most from it.
double PaintedContrast(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // Holds as long as the letters cover less of the widget than any plain area around them.
    const QColor background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                  return a.second < b.second;
                              })->first;
    double contrast = 1;
    for (const auto& [pixel, count] : counts) {
        const double a = Luminance(background), b = Luminance(QColor(pixel));
        // The ratio runs from 1 for equal colours to 21 for black on white, since 1.05 / 0.05 is
        // 21. Taking the greatest passes over the paler edge pixels of smoothed letters.
        contrast = std::max(contrast, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
    }
    return contrast;
}

} // namespace

TEST_F(TrendOptionsTest, WhereNoReportCameTheLineBreaksInsteadOfRamping)
{
    // Ten reports a second, a 30-second silence, then reports again.
    for (std::int64_t t = Now - 50'000; t <= Now; t += 100) {
        if (t < Now - 40'000 || t >= Now - 10'000)
            Report(t, 200 + static_cast<double>(t % 3));
    }
    // The silence of thirty seconds is over the limit of five, while the usual 100 ms between
    // reports is far below it.
    TrendView& view = ViewWith(TrendOptions{.gapAfterMs = 5000});
    view.setWindow(std::chrono::minutes(1));
    view.refresh(Now);
    const QCPGraph& line = *OptionedPlot().graph(VoltageLine);
    EXPECT_EQ(BreaksIn(line), 1);
    // One hundred reports before the silence, 101 from its end to the present with both ends
    // included, and the one point that breaks the line.
    EXPECT_EQ(line.dataCount(), 100 + 101 + 1);
}

TEST_F(TrendOptionsTest, ATimeTheProgramWasNotRunningIsAGapOverHoursToo)
{
    FillEightHours();
    // The program stopped for two minutes, an hour ago: no report then.
    TrendRecorder restarted;
    MonitorObserver& observer = restarted;
    for (std::int64_t t = Now - 8 * Hour; t <= Now; t += 1000) {
        // The silence is longer than the limit and several pixel columns wide at eight hours, yet
        // it has to give one gap, not one for each empty column.
        if (t < Now - Hour || t >= Now - Hour + 2 * Minute)
            observer.reportDecoded(Reading{QDateTime(), t, {220, 4.5, 12.3, 50, 20, 35, 40}, {}, {}}, true);
    }
    TrendView view(restarted, TrendOptions{.gapAfterMs = 5000});
    view.resize(1200, 900);
    view.show();
    view.setWindow(std::chrono::hours(8));
    view.refresh(Now);
    auto& plot = *view.findChild<QCustomPlot*>();
    EXPECT_EQ(BreaksIn(*plot.graph(VoltageBand)), 2) << "a gap point as a column's minimum and maximum";
}

TEST_F(TrendOptionsTest, AFixedRangeFromTheSettingsHoldsWhateverIsDrawn)
{
    SteadyReports(Now - Hour, Now, 220, false);
    TrendOptions options;
    // Goes through the reader of the settings, so its result is tested in the form in which the
    // view receives it.
    options.ranges = ReadTrendRanges({{"Range.dc_voltage", "180,260"}, {"Range.dc_current", "0,10"}});
    TrendView& view = ViewWith(options);
    view.refresh(Now);
    EXPECT_EQ(VoltageScale(), QCPRange(180, 260));
    const QCPRange amperes = OptionedPlot().axisRects()[1]->axis(QCPAxis::atLeft)->range();
    EXPECT_DOUBLE_EQ(amperes.lower, 0) << "the fixed DC current";
    // Two currents share this plot. The steady 12.3 fitted to a width of 1 gives 11.8 to 12.8, and
    // the scale takes in both ranges: 0 from the fixed one, 12.8 from the fitted one.
    EXPECT_DOUBLE_EQ(amperes.upper, 12.8) << "and the HF current, 12.3, fitted in at least 1 A";
    Report(Now + 1000, 300);
    view.refresh(Now + 1000);
    EXPECT_EQ(VoltageScale(), QCPRange(180, 260)) << "a value beyond it moves nothing";
}

TEST_F(TrendOptionsTest, ValueTicksNeverOverlapWhateverThePlotsHeight)
{
    for (std::int64_t t = Now - Minute; t <= Now; t += 500)
        Report(t, static_cast<double>((t / 500) % 2 ? 0 : 999));  // a value swinging over its whole field
    TrendView& view = ViewWith({});
    view.setWindow(std::chrono::minutes(1));
    for (const int height : {300, 450, 700, 1000}) {
        view.resize(1000, height);
        QApplication::processEvents();
        // Redrawn after each resize, because how many ticks fit depends on the height the plots
        // now have.
        view.refresh(Now);
        for (QCPAxisRect* rect : OptionedPlot().axisRects()) {
            const QCPAxis* axis = rect->axis(QCPAxis::atLeft);
            const double labelHeight = QFontMetricsF(axis->tickLabelFont()).height();
            const QVector<double> ticks = axis->tickVector();
            SCOPED_TRACE(height);
            EXPECT_GE(ticks.size(), 1);
            // Labels sit at their ticks, so they stay apart when neighbouring ticks are at least
            // one label height away. The distance is taken without sign, since pixels count
            // downwards while values go up.
            for (qsizetype i = 1; i < ticks.size(); ++i)
                EXPECT_GE(std::abs(axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1])), labelHeight)
                    << axis->label().toStdString() << " at " << ticks[i];
        }
    }
}

TEST_F(TrendOptionsTest, TheLegendsStandBesideThePlotsNotOnTheirData)
{
    FillEightHours();
    ViewWith({}).refresh(Now);
    QList<QCPLegend*> legends;
    // A cell of the layout can be empty or hold a plot; the cast gives null for both and leaves
    // only the legends.
    for (int i = 0; i < OptionedPlot().plotLayout()->elementCount(); ++i)
        if (auto* legend = qobject_cast<QCPLegend*>(OptionedPlot().plotLayout()->elementAt(i)))
            legends << legend;
    ASSERT_EQ(legends.size(), OptionedPlot().axisRects().size());
    for (QCPLegend* legend : legends) {
        // An empty legend would stand clear of the plots as well and prove nothing.
        EXPECT_GT(legend->itemCount(), 0);
        for (QCPAxisRect* rect : OptionedPlot().axisRects())
            EXPECT_FALSE(legend->outerRect().intersects(rect->rect()));
    }
}

TEST_F(TrendOptionsTest, ACursorLineFollowsTheMouseAndItsReadoutContrastsOnADarkWindow)
{
    FillEightHours();
    QWidget dark;
    // The text colour is nearly that of the background, so a readout that simply took its colours
    // from the window would have a contrast close to 1.
    dark.setStyleSheet(QStringLiteral("QWidget { background: #0b1014; color: #101010; }"));
    auto* layout = new QVBoxLayout(&dark);
    // Belongs to the window through its parent and is deleted with it.
    auto* view = new TrendView(recorder, {}, &dark);
    layout->addWidget(view);
    dark.resize(1200, 900);
    dark.show();
    QApplication::processEvents();
    view->setWindow(std::chrono::minutes(1));
    view->refresh(Now);
    auto& plot = *view->findChild<QCustomPlot*>();
    QCPAxisRect& rect = *plot.axisRects()[1];
    const QPointF at(rect.axis(QCPAxis::atBottom)->coordToPixel(static_cast<double>(Now - 20'000) / 1000), rect.center().y());
    QMouseEvent move(QEvent::MouseMove, at, plot.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &move);

    // The lines are picked out of the plot's items by type, so this rests on the cursor being the
    // only straight lines there.
    QList<QCPItemStraightLine*> cursor;
    for (int i = 0; i < plot.itemCount(); ++i)
        if (auto* line = qobject_cast<QCPItemStraightLine*>(plot.item(i)))
            cursor << line;
    ASSERT_EQ(cursor.size(), plot.axisRects().size()) << "through every plot";
    for (QCPItemStraightLine* line : cursor) {
        EXPECT_TRUE(line->visible());
        EXPECT_NEAR(line->point1->pixelPosition().x(), at.x(), 1);
    }
    auto* readout = view->findChild<QLabel*>(QStringLiteral("TrendReadout"));
    ASSERT_TRUE(readout);
    EXPECT_FALSE(readout->text().isEmpty());
    EXPECT_GE(PaintedContrast(*readout), 7.0);

    // Drawn where the mouse is, as it comes, moves and goes.
    const QColor ink = cursor.front()->pen().color();
    // Renders the plot and compares one pixel near the middle height with the pen's exact colour.
    // This tells what is painted, where the item's position alone would not show a missing redraw.
    const auto drawnAt = [&](double x) {
        const QImage drawn = plot.grab().toImage();
        return drawn.pixelColor(static_cast<int>(std::lround(x)), static_cast<int>(rect.center().y()) + 5) == ink;
    };
    EXPECT_TRUE(drawnAt(at.x()));
    const QPointF later = at + QPointF(40, 0);
    QMouseEvent onward(QEvent::MouseMove, later, plot.mapToGlobal(later), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &onward);
    EXPECT_TRUE(drawnAt(later.x()));
    // The old place has to be painted over, not merely the new one drawn.
    EXPECT_FALSE(drawnAt(at.x()));
    // A corner of the widget outside the plots, where the line has to go.
    const QPointF outside(2, 2);
    QMouseEvent away(QEvent::MouseMove, outside, plot.mapToGlobal(outside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &away);
    EXPECT_FALSE(drawnAt(later.x()));
}

TEST_F(TrendOptionsTest, KeysChooseTheWindowAndPause)
{
    FillEightHours();
    TrendView& view = ViewWith({});
    view.refresh(Now);
    // Shortcuts of a window work only while it is the active one.
    view.activateWindow();
    const auto span = [&] {
        const QCPRange range = OptionedPlot().axisRects().front()->axis(QCPAxis::atBottom)->range();
        return std::llround((range.upper - range.lower) * 1000);
    };
    // The order jumps back and forth, so each key after the first has to change the span and none
    // can pass on what the one before left.
    const std::pair<Qt::Key, std::int64_t> windows[] = {
        {Qt::Key_3, Hour}, {Qt::Key_1, Minute}, {Qt::Key_4, 8 * Hour}, {Qt::Key_2, 10 * Minute}};
    for (const auto& [key, spanMs] : windows) {
        QTest::keyClick(&view, key);
        EXPECT_EQ(span(), spanMs);
    }
    // The same key pauses and resumes, so both directions are pressed.
    QTest::keyClick(&view, Qt::Key_P);
    EXPECT_TRUE(view.paused());
    QTest::keyClick(&view, Qt::Key_P);
    EXPECT_FALSE(view.paused());
}
