#include "trends/TrendPlots.h"

#include "trends/TrendEnvelope.h"

#include <qcustomplot.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The first and second value of a plot are told apart by colour.
const QColor CurveColours[] = {QColor(20, 80, 190), QColor(210, 90, 10)};
const QColor MarkColour(220, 0, 0);

// A value scale shows this share of the drawn range again above and below
// it; a range no wider than SteadyBelow is a steady value and gets
// SteadyRoom, in the value's unit, on either side.
constexpr double RoomShare = 0.05;
constexpr double SteadyBelow = 1e-9;
constexpr double SteadyRoom = 1;

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The band's colour: its curve's colour mixed with white, opaque, so that
// it paints without blending and a line over it stays visible.
QColor Tint(const QColor& tone)
{
    const auto mix = [](int channel) { return channel + (255 - channel) * 3 / 5; };
    return QColor(mix(tone.red()), mix(tone.green()), mix(tone.blue()));
}

double Seconds(std::int64_t ms)
{
    return static_cast<double>(ms) / 1000;
}

QString Number(double value)
{
    return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'g', 4);
}

// The values the graphs hold, if they hold any.
std::optional<QCPRange> ValueRangeOf(const QList<QCPGraph*>& graphs)
{
    std::optional<QCPRange> all;
    for (const QCPGraph* graph : graphs) {
        bool found = false;
        const QCPRange range = graph->getValueRange(found);
        if (found)
            all = all ? QCPRange(std::min(all->lower, range.lower), std::max(all->upper, range.upper)) : range;
    }
    return all;
}

QCPRange WithRoom(const QCPRange& range)
{
    const double room = range.size() <= SteadyBelow ? SteadyRoom : range.size() * RoomShare;
    return {range.lower - room, range.upper + room};
}

} // namespace

TrendPlots::TrendPlots(QWidget* parent)
    : plot_(new QCustomPlot(parent)), ticker_(QSharedPointer<QCPAxisTickerDateTime>::create())
{
    plot_->plotLayout()->clear();
    plot_->setNotAntialiasedElements(QCP::aePlottables | QCP::aeFills | QCP::aeItems);
    plot_->setMouseTracking(true);
    plot_->setAutoAddPlottableToLegend(false);
    auto* leftEdges = new QCPMarginGroup(plot_);
    int row = 0;
    for (const TrendPlotKind& kind : TrendPlotKinds()) {
        addPlot(row++, kind);
        rects_.back()->setMarginGroup(QCP::msLeft | QCP::msRight, leftEdges);
    }
    // One time scale for all: only the lowest plot writes it out.
    for (std::size_t i = 0; i + 1 < rects_.size(); ++i)
        rects_[i]->axis(QCPAxis::atBottom)->setTickLabels(false);
}

void TrendPlots::addPlot(int row, const TrendPlotKind& kind)
{
    auto* rect = new QCPAxisRect(plot_);
    plot_->plotLayout()->addElement(row, 0, rect);
    rect->axis(QCPAxis::atBottom)->setTicker(ticker_);
    rect->axis(QCPAxis::atLeft)->setLabel(Text(kind.unit));
    auto* legend = new QCPLegend;
    rect->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignLeft);
    legend->setLayer(QStringLiteral("legend"));
    legend->setBrush(QColor(255, 255, 255, 200));
    rects_.push_back(rect);

    std::size_t colour = 0;
    for (const ReportValue value : kind.values) {
        QCPAxis* time = rect->axis(QCPAxis::atBottom);
        QCPAxis* level = rect->axis(QCPAxis::atLeft);
        const Curves curves{value, rect, plot_->addGraph(time, level), plot_->addGraph(time, level)};
        const QColor tone = CurveColours[colour++ % std::size(CurveColours)];
        curves.line->setPen(QPen(tone));
        curves.line->setName(Text(ReportValueName(value)));
        curves.line->addToLegend(legend);
        curves.band->setPen(QPen(Tint(tone)));
        curves_.push_back(curves);
    }
}

void TrendPlots::setTimeRange(std::int64_t fromMs, std::int64_t toMs)
{
    fromMs_ = fromMs;
    toMs_ = toMs;
    ticker_->setDateTimeFormat(toMs - fromMs <= 10 * 60 * 1000 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
    for (QCPAxisRect* rect : rects_)
        rect->axis(QCPAxis::atBottom)->setRange(Seconds(fromMs), Seconds(toMs));
}

void TrendPlots::showSamples(const TrendModel& model)
{
    const int columns = this->columns();
    for (const Curves& curves : curves_) {
        const auto samples = model.samples(curves.value, fromMs_, toMs_);
        // Many reports a pixel column (ten minutes at line rate): the band
        // shows the same pixels as a line through all of them, for far less.
        if (samples.size() > BandAbove * static_cast<std::size_t>(std::max(columns, 1))) {
            showBand(curves, SamplesInColumns(samples, fromMs_, toMs_, columns));
            continue;
        }
        QVector<QCPGraphData> points;
        points.reserve(static_cast<qsizetype>(samples.size()));
        for (const TrendSample& sample : samples)
            points.append({Seconds(sample.timeMs), sample.value});
        curves.line->data()->set(points, true);
        curves.band->data()->clear();
    }
    fitValueAxes();
}

void TrendPlots::showEnvelopes(const TrendModel& model)
{
    for (const Curves& curves : curves_)
        showBand(curves, EnvelopeInColumns(model.buckets(curves.value, fromMs_, toMs_), fromMs_, toMs_, columns()));
    fitValueAxes();
}

void TrendPlots::showBand(const Curves& curves, const std::vector<EnvelopePoint>& envelope)
{
    QVector<QCPGraphData> band;
    band.reserve(2 * static_cast<qsizetype>(envelope.size()));
    for (const EnvelopePoint& point : envelope) {
        band.append({Seconds(point.timeMs), point.min});
        band.append({Seconds(point.timeMs), point.max});
    }
    curves.line->data()->clear();
    curves.band->data()->set(band, true);
}

// Each value scale fits what it shows, with a little room above and below;
// a steady value gets a fixed room around it, and a plot with nothing to
// show keeps its scale, so that redraws alone never change it.
void TrendPlots::fitValueAxes()
{
    for (QCPAxisRect* rect : rects_) {
        if (const std::optional<QCPRange> shown = ValueRangeOf(rect->graphs()))
            rect->axis(QCPAxis::atLeft)->setRange(WithRoom(*shown));
    }
}

int TrendPlots::columns() const
{
    const int width = rects_.front()->width();
    return width > 0 ? width : plot_->width();
}

void TrendPlots::showMarks(const std::vector<AlarmMark>& marks)
{
    plot_->clearItems();
    // Marks in the same pixel column are one line; the names go together.
    struct Column {
        std::int64_t timeMs;
        QStringList names;
    };
    std::vector<Column> drawn;
    const double columnMs = std::max(1.0, static_cast<double>(toMs_ - fromMs_) / std::max(columns(), 1));
    for (const AlarmMark& mark : marks) {
        const bool sameColumn = !drawn.empty() && static_cast<double>(mark.timeMs - drawn.back().timeMs) < columnMs;
        if (!sameColumn)
            drawn.push_back({mark.timeMs, {}});
        if (!drawn.back().names.contains(mark.text))
            drawn.back().names << mark.text;
    }
    const std::size_t first = drawn.size() > MaxDrawnMarks ? drawn.size() - MaxDrawnMarks : 0;
    for (std::size_t i = first; i < drawn.size(); ++i) {
        addMarkLine(Seconds(drawn[i].timeMs));
        if (drawn.size() - first <= MaxNamedMarks)
            addMarkName(Seconds(drawn[i].timeMs), drawn[i].names.join(QStringLiteral(", ")), static_cast<int>(i % 3));
    }
}

void TrendPlots::addMarkLine(double seconds)
{
    for (QCPAxisRect* rect : rects_) {
        auto* line = new QCPItemStraightLine(plot_);
        line->setClipAxisRect(rect);
        line->setPen(QPen(MarkColour, 1, Qt::DashLine));
        for (QCPItemPosition* end : {line->point1, line->point2}) {
            end->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
            end->setAxisRect(rect);
        }
        line->point1->setCoords(seconds, 0);
        line->point2->setCoords(seconds, 1);
    }
}

// The name sits near the top of the first plot, beside its line on the side
// with room for it; neighbours take turns on three rows, so that names of
// close marks do not cover each other.
void TrendPlots::addMarkName(double seconds, const QString& text, int row)
{
    QCPAxisRect* rect = rects_.front();
    auto* name = new QCPItemText(plot_);
    name->setClipAxisRect(rect);
    name->position->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    name->position->setAxisRect(rect);
    name->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    name->position->setCoords(seconds, 0.15 * row);
    const bool nearTheEnd = seconds > Seconds(fromMs_) + 0.8 * Seconds(toMs_ - fromMs_);
    name->setPositionAlignment(Qt::AlignTop | (nearTheEnd ? Qt::AlignRight : Qt::AlignLeft));
    name->setColor(MarkColour);
    name->setText(text);
}

void TrendPlots::replot()
{
    plot_->replot();
}

QString TrendPlots::valueAt(QPoint pos) const
{
    QCPAxisRect* rect = plot_->axisRectAt(pos);
    if (!rect || !rect->rect().contains(pos))
        return {};
    const double seconds = rect->axis(QCPAxis::atBottom)->pixelToCoord(pos.x());
    QStringList parts{QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000)).toString(QStringLiteral("hh:mm:ss.zzz"))};
    for (const Curves& curves : curves_) {
        if (curves.rect == rect)
            parts << curveTextAt(curves, seconds);
    }
    return parts.join(QStringLiteral("  "));
}

// The drawn point nearest to `seconds`: a sample, or a column's range.
QString TrendPlots::curveTextAt(const Curves& curves, double seconds) const
{
    const bool samples = !curves.line->data()->isEmpty();
    const QCPGraphDataContainer& data = *(samples ? curves.line : curves.band)->data();
    // The band holds each column twice, its minimum first.
    const int step = samples ? 1 : 2;
    QString value = QStringLiteral("—");
    auto nearest = data.findBegin(seconds);
    if (nearest != data.constEnd()) {
        nearest -= (nearest - data.constBegin()) % step;
        const auto next = nearest + step;
        if (next < data.constEnd() && std::abs(next->key - seconds) < std::abs(nearest->key - seconds))
            nearest = next;
        if (samples)
            value = Number(nearest->value);
        else
            value = Number(nearest->value) + QStringLiteral("–") + Number((nearest + 1)->value);
    }
    return Text(ReportValueName(curves.value)) + QLatin1Char(' ') + value + QLatin1Char(' ')
         + Text(ReportValueUnit(curves.value));
}
