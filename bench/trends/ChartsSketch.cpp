/*
 * Draws the trend's envelopes with Qt Charts behind the RedrawSketch interface. The constructor
 * builds one chart per plot kind, stacked in a single widget, with an area series for each value.
 * From then on draw() only replaces the points of the boundary lines and sets the axis ranges, so
 * the charts, axes and series are reused from one redraw to the next.
 */
#include "ChartsSketch.h"

#include "trends/TrendPlotKinds.h"

#include <QAreaSeries>
#include <QDateTime>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Envelope {
    ReportValue value;
    QLineSeries* high;
    QLineSeries* low;
};

struct Plot {
    QChart* chart;
    QDateTimeAxis* time;
    QValueAxis* level;
    std::vector<Envelope> envelopes;
};

class ChartsSketch : public RedrawSketch {
public:
    ChartsSketch()
    {
        auto* layout = new QVBoxLayout(&widget_);
        for (const TrendPlotKind& kind : TrendPlotKinds())
            plots_.push_back(makePlot(kind, *layout));
    }

    QWidget& widget() override { return widget_; }

    void draw(const Envelopes& envelopes, std::int64_t fromMs, std::int64_t toMs) override
    {
        for (Plot& plot : plots_) {
            // Starts inverted, so the first point sets both ends. The range spans all values of
            // the plot, as they share one level axis.
            double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
            for (Envelope& envelope : plot.envelopes) {
                QList<QPointF> high, low;
                for (const EnvelopePoint& point : envelopes[static_cast<std::size_t>(envelope.value)]) {
                    // A column without data has NaN as its minimum; it adds no point, so the lines
                    // run straight from the neighbour before it to the one after.
                    if (std::isnan(point.min))
                        continue;
                    const auto x = static_cast<double>(point.timeMs);
                    high.append({x, point.max});
                    low.append({x, point.min});
                    lowest = std::min(lowest, point.min);
                    highest = std::max(highest, point.max);
                }
                // The whole list is swapped in one call, which spares the chart an update for each
                // point.
                envelope.high->replace(high);
                envelope.low->replace(low);
            }
            plot.time->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
            plot.level->setRange(lowest, highest);
        }
    }

private:
    Plot makePlot(const TrendPlotKind& kind, QVBoxLayout& layout)
    {
        Plot plot{new QChart, new QDateTimeAxis, new QValueAxis, {}};
        plot.chart->legend()->hide();
        plot.chart->addAxis(plot.time, Qt::AlignBottom);
        plot.chart->addAxis(plot.level, Qt::AlignLeft);
        plot.time->setFormat(QStringLiteral("HH:mm"));
        plot.level->setTitleText(QString::fromUtf8(kind.unit.data(), static_cast<int>(kind.unit.size())));
        for (const ReportValue value : kind.values) {
            Envelope envelope{value, new QLineSeries, new QLineSeries};
            auto* area = new QAreaSeries(envelope.high, envelope.low);
            // The axes and the series must both belong to the chart before they can be attached to
            // each other.
            plot.chart->addSeries(area);
            area->attachAxis(plot.time);
            area->attachAxis(plot.level);
            plot.envelopes.push_back(envelope);
        }
        layout.addWidget(new QChartView(plot.chart));
        return plot;
    }

    QWidget widget_;
    std::vector<Plot> plots_;
};

} // namespace

std::unique_ptr<RedrawSketch> MakeChartsSketch()
{
    return std::make_unique<ChartsSketch>();
}
