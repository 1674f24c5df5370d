#include "trends/TrendPlots.h"

#include "trends/TrendEnvelope.h"

#include <qcustomplot.h>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

// Value ticks stay this many label heights apart.
constexpr double TickLabelSpacing = 1.5;

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The band's colour: its curve's colour mixed with the background, opaque,
// so that it paints without blending and a line over it stays visible.
QColor Tint(const QColor& tone, const QColor& background)
{
    const auto mix = [](int channel, int behind) { return channel + (behind - channel) * 3 / 5; };
    return QColor(mix(tone.red(), background.red()), mix(tone.green(), background.green()),
                  mix(tone.blue(), background.blue()));
}

QColor Rgb(std::uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

void Colour(QCPAxis& axis, const TrendLook& look)
{
    for (auto setPen : {&QCPAxis::setBasePen, &QCPAxis::setTickPen, &QCPAxis::setSubTickPen})
        (axis.*setPen)(QPen(Rgb(look.axis)));
    axis.setTickLabelColor(Rgb(look.text));
    axis.setLabelColor(Rgb(look.text));
    axis.grid()->setPen(QPen(Rgb(look.grid), 0, Qt::DotLine));
}

double Seconds(std::int64_t ms)
{
    return static_cast<double>(ms) / 1000;
}

QString Number(double value)
{
    return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'g', 4);
}

// The smallest of 1, 2 and 5 times a power of ten that is at least `least`.
double RoundStepAtLeast(double least)
{
    if (!(least > 0) || !std::isfinite(least))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double mantissa : {1.0, 2.0, 5.0}) {
        if (mantissa * power >= least * (1 - 1e-9))
            return mantissa * power;
    }
    return 10 * power;
}

// Value ticks far enough apart for their labels never to touch, however
// low the plot: the step follows the axis's height in pixels.
class SpacedTicker : public QCPAxisTicker {
public:
    explicit SpacedTicker(const QCPAxis* axis) : axis_(axis) {}

protected:
    double getTickStep(const QCPRange& range) override
    {
        const int pixels = std::max(axis_->axisRect()->height(), 1);
        const double spacing = TickLabelSpacing * QFontMetricsF(axis_->tickLabelFont()).height();
        return RoundStepAtLeast(range.size() * spacing / pixels);
    }

private:
    const QCPAxis* axis_;
};

// What the graphs hold, if they hold anything.
std::optional<ValueRange> DrawnRange(std::initializer_list<const QCPGraph*> graphs)
{
    std::optional<ValueRange> all;
    for (const QCPGraph* graph : graphs) {
        bool found = false;
        const QCPRange range = graph->getValueRange(found);
        if (found)
            all = all ? ValueRange{std::min(all->low, range.lower), std::max(all->high, range.upper)}
                      : ValueRange{range.lower, range.upper};
    }
    return all;
}

void Include(std::optional<ValueRange>& all, const std::optional<ValueRange>& more)
{
    if (more)
        all = all ? ValueRange{std::min(all->low, more->low), std::max(all->high, more->high)} : more;
}

QString TimeText(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm:ss"));
}

// "F. High ×16, Water 1": each name once, in the order raised, with its count.
QString NamesOf(std::vector<AlarmMark>::const_iterator first, std::vector<AlarmMark>::const_iterator last)
{
    QStringList names;
    QList<int> counts;
    for (auto mark = first; mark != last; ++mark) {
        const qsizetype at = names.indexOf(mark->text);
        if (at < 0) {
            names << mark->text;
            counts << 1;
        } else {
            ++counts[at];
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (counts[i] > 1)
            names[i] += QStringLiteral(" ×%1").arg(counts[i]);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

TrendPlots::TrendPlots(QWidget* parent, const TrendOptions& options)
    : plot_(new QCustomPlot(parent)), options_(options)
{
    plot_->plotLayout()->clear();
    plot_->setNotAntialiasedElements(QCP::aePlottables | QCP::aeFills | QCP::aeItems);
    plot_->setMouseTracking(true);
    plot_->setAutoAddPlottableToLegend(false);
    plot_->setBackground(Rgb(options_.look.background));
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    int row = 0;
    for (const TrendPlotKind& kind : TrendPlotKinds()) {
        addPlot(row++, kind);
        rects_.back()->axis(QCPAxis::atBottom)->setTicker(ticker);
    }
    // The legends take the room they need, the plots the rest.
    plot_->plotLayout()->setColumnStretchFactor(1, 0.001);
    // One time scale for all: only the lowest plot writes it out.
    for (std::size_t i = 0; i + 1 < rects_.size(); ++i)
        rects_[i]->axis(QCPAxis::atBottom)->setTickLabels(false);
    // Buffered of its own only while a cursor line is shown (see setCursor).
    plot_->addLayer(QStringLiteral("cursor"));
    // Made after the values' graphs, so that those come first.
    for (QCPAxisRect* rect : rects_)
        addMarksAndCursor(rect);
}

void TrendPlots::addPlot(int row, const TrendPlotKind& kind)
{
    auto* rect = new QCPAxisRect(plot_);
    plot_->plotLayout()->addElement(row, 0, rect);
    QCPAxis* level = rect->axis(QCPAxis::atLeft);
    level->setLabel(Text(kind.unit));
    // Room for the widest value and the unit, whatever is shown: the plots
    // keep their place and width from one redraw to the next, so that the
    // pixel columns counted before a redraw are those it draws.
    // On the right, half a time: a tick at the present's end of the scale
    // is written centred on it, beside the legend rather than under it.
    const QFontMetrics metrics(level->tickLabelFont());
    const QFontMetrics timeMetrics(rect->axis(QCPAxis::atBottom)->tickLabelFont());
    rect->setAutoMargins(QCP::msTop | QCP::msBottom);
    rect->setMargins(QMargins(metrics.horizontalAdvance(QStringLiteral("-8888.8")) + 2 * metrics.height() + 12, 0,
                              timeMetrics.horizontalAdvance(QStringLiteral("00:00:00")) / 2 + 4, 0));
    level->setTicker(QSharedPointer<SpacedTicker>::create(level));
    auto* legend = new QCPLegend;
    plot_->plotLayout()->addElement(row, 1, legend);
    legend->setLayer(QStringLiteral("legend"));
    legend->setBorderPen(Qt::NoPen);
    legend->setMargins(QMargins(4, 0, 2, 0));
    legend->setBrush(Rgb(options_.look.background));
    legend->setTextColor(Rgb(options_.look.text));
    for (QCPAxis* axis : rect->axes())
        Colour(*axis, options_.look);
    rects_.push_back(rect);

    std::size_t colour = 0;
    for (const ReportValue value : kind.values) {
        QCPAxis* time = rect->axis(QCPAxis::atBottom);
        const Curves curves{value, rect, plot_->addGraph(time, level), plot_->addGraph(time, level)};
        const QColor tone = Rgb(options_.look.curves[colour++ % options_.look.curves.size()]);
        curves.line->setPen(QPen(tone));
        curves.line->setName(Text(ReportValueName(value)));
        curves.line->addToLegend(legend);
        curves.band->setPen(QPen(Tint(tone, Rgb(options_.look.background))));
        curves_.push_back(curves);
    }
}

// The marks stand on a hidden scale from 0 to 1 of their own: an impulse
// of 1 is a stroke through the whole plot.
void TrendPlots::addMarksAndCursor(QCPAxisRect* rect)
{
    QCPAxis* height = rect->axis(QCPAxis::atRight);
    height->setRange(0, 1);
    auto* marks = plot_->addGraph(rect->axis(QCPAxis::atBottom), height);
    marks->setLineStyle(QCPGraph::lsImpulse);
    marks->setPen(QPen(Rgb(options_.look.mark), 1));
    marks_.push_back(marks);

    auto* cursor = new QCPItemStraightLine(plot_);
    cursor->setLayer(QStringLiteral("cursor"));
    cursor->setClipAxisRect(rect);
    cursor->setPen(QPen(Rgb(options_.look.cursor), 1));
    for (QCPItemPosition* end : {cursor->point1, cursor->point2})
        end->setType(QCPItemPosition::ptAbsolute);
    cursor->setVisible(false);
    cursor_.push_back(cursor);
}

void TrendPlots::setTimeRange(std::int64_t fromMs, std::int64_t toMs)
{
    fromMs_ = fromMs;
    toMs_ = toMs;
    auto ticker = rects_.front()->axis(QCPAxis::atBottom)->ticker().dynamicCast<QCPAxisTickerDateTime>();
    ticker->setDateTimeFormat(toMs - fromMs <= 10 * 60 * 1000 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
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
        if (samples.size() > BandAbove * static_cast<std::size_t>(std::max(columns, 1)))
            showBand(curves, SamplesInColumns(samples, fromMs_, toMs_, columns, options_.gapAfterMs));
        else
            showLine(curves, samples);
    }
    fitValueAxes();
}

void TrendPlots::showLine(const Curves& curves, const std::vector<TrendSample>& samples)
{
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(samples.size()));
    std::optional<std::int64_t> previousMs;
    for (const TrendSample& sample : samples) {
        // No report between: the line breaks instead of bridging the gap.
        if (previousMs && sample.timeMs - *previousMs > options_.gapAfterMs)
            points.append({Seconds((*previousMs + sample.timeMs) / 2), std::numeric_limits<double>::quiet_NaN()});
        points.append({Seconds(sample.timeMs), sample.value});
        previousMs = sample.timeMs;
    }
    curves.line->data()->set(points, true);
    curves.band->data()->clear();
}

void TrendPlots::showEnvelopes(const TrendModel& model)
{
    for (const Curves& curves : curves_)
        showBand(curves, EnvelopeInColumns(model.buckets(curves.value, fromMs_, toMs_), fromMs_, toMs_, columns(),
                                           options_.gapAfterMs));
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

// A plot's scale spans the fixed ranges of its values and, fitted to what
// is drawn, the others; a plot with nothing to show and nothing fixed
// keeps its scale, so that redraws alone never change it.
void TrendPlots::fitValueAxes()
{
    for (QCPAxisRect* rect : rects_) {
        std::optional<ValueRange> fixed, drawn;
        double minimumSpan = 0;
        for (const Curves& curves : curves_) {
            if (curves.rect != rect)
                continue;
            if (const auto& range = options_.ranges.fixed[static_cast<std::size_t>(curves.value)]) {
                Include(fixed, range);
                continue;
            }
            Include(drawn, DrawnRange({curves.line, curves.band}));
            minimumSpan = std::max(minimumSpan, MinimumSpan(curves.value));
        }
        if (drawn)
            Include(fixed, FittedRange(*drawn, minimumSpan));
        if (fixed)
            rect->axis(QCPAxis::atLeft)->setRange(fixed->low, fixed->high);
    }
}

int TrendPlots::columns() const
{
    const int width = rects_.front()->width();
    return width > 0 ? width : std::max(plot_->width(), 1);
}

double TrendPlots::columnMs() const
{
    return std::max(1.0, static_cast<double>(toMs_ - fromMs_) / columns());
}

// Marks in one pixel column are one stroke; the names go together.
void TrendPlots::showMarks(const std::vector<AlarmMark>& marks)
{
    markColumns_.clear();
    QVector<QCPGraphData> strokes;
    const double columnMs = this->columnMs();
    const auto columnOf = [&](std::int64_t timeMs) {
        return static_cast<std::int64_t>(std::floor(static_cast<double>(timeMs - fromMs_) / columnMs));
    };
    for (auto first = marks.begin(); first != marks.end();) {
        const std::int64_t column = columnOf(first->timeMs);
        auto last = first;
        while (last != marks.end() && columnOf(last->timeMs) == column)
            ++last;
        const double seconds = Seconds(fromMs_) + (static_cast<double>(column) + 0.5) * columnMs / 1000;
        markColumns_.push_back({column, seconds, first->timeMs, (last - 1)->timeMs, NamesOf(first, last)});
        strokes.append({seconds, 1.0});
        first = last;
    }
    for (QCPGraph* graph : marks_)
        graph->data()->set(strokes, true);
}

void TrendPlots::setCursor(QPoint pos)
{
    QCPAxisRect* over = plot_->axisRectAt(pos);
    const bool inside = over && over->rect().contains(pos);
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const QRect area = rects_[i]->rect();
        cursor_[i]->setVisible(inside);
        cursor_[i]->point1->setCoords(pos.x(), area.top());
        cursor_[i]->point2->setCoords(pos.x(), area.bottom());
    }
    // A buffer of its own costs every replot a clear and every paint a
    // blend of the whole plot: only while the line is there to follow the
    // mouse. (A layer that changed its mode is replotted with the rest.)
    plot_->layer(QStringLiteral("cursor"))->setMode(inside ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
}

void TrendPlots::replotCursor()
{
    plot_->layer(QStringLiteral("cursor"))->replot();
}

QString TrendPlots::marksAt(QPoint pos) const
{
    QCPAxisRect* rect = plot_->axisRectAt(pos);
    if (!rect || !rect->rect().contains(pos) || markColumns_.empty())
        return {};
    // The mark of the column under the mouse, else the nearest one in reach.
    const QCPAxis* time = rect->axis(QCPAxis::atBottom);
    const auto under = static_cast<std::int64_t>(
        std::floor((time->pixelToCoord(pos.x() + 0.5) * 1000 - static_cast<double>(fromMs_)) / columnMs()));
    const MarkColumn* nearest = nullptr;
    double nearestPixels = MarkReach + 1;
    for (const MarkColumn& column : markColumns_) {
        const double pixels = column.column == under ? -1 : std::abs(time->coordToPixel(column.strokeSeconds) - pos.x());
        if (pixels < nearestPixels) {
            nearest = &column;
            nearestPixels = pixels;
        }
    }
    if (!nearest)
        return {};
    const QString when = nearest->firstMs == nearest->lastMs
                             ? TimeText(nearest->firstMs)
                             : TimeText(nearest->firstMs) + QStringLiteral("–") + TimeText(nearest->lastMs);
    return when + QStringLiteral("  ") + nearest->names;
}

bool TrendPlots::replot()
{
    const auto places = [this] {
        std::vector<QRect> all;
        for (const QCPAxisRect* rect : rects_)
            all.push_back(rect->rect());
        return all;
    };
    const std::vector<QRect> before = places();
    // Drawn now, shown with the rest of the window at its next repaint
    // rather than painted and flushed on its own.
    plot_->replot(QCustomPlot::rpQueuedRefresh);
    return places() != before;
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
