/*
 * Draws the trend's envelopes with QCustomPlot behind the RedrawSketch interface. One plot widget
 * holds an axis rectangle per plot kind, and each value gets two graphs there, set up once in the
 * constructor. draw() hands over new data, adjusts the axes and then paints the whole plot once.
 */
#include "CustomPlotSketch.h"

#include "trends/TrendPlotKinds.h"

#include <qcustomplot.h>
#include <vector>

namespace {

struct Envelope {
    ReportValue value;
    QCPGraph* high;
    QCPGraph* low;
};

class CustomPlotSketch : public RedrawSketch {
public:
    CustomPlotSketch()
    {
        // Removes the axis rectangle a new plot comes with, so that row 0 is free for the first
        // kind.
        plot_.plotLayout()->clear();
        // Without antialiasing, as Qt Charts draws by default.
        plot_.setNotAntialiasedElements(QCP::aePlottables | QCP::aeFills);
        int row = 0;
        for (const TrendPlotKind& kind : TrendPlotKinds()) {
            auto* rect = new QCPAxisRect(&plot_);
            plot_.plotLayout()->addElement(row++, 0, rect);
            rect->axis(QCPAxis::atBottom)->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
            rect->axis(QCPAxis::atLeft)->setLabel(QString::fromUtf8(kind.unit.data(), static_cast<int>(kind.unit.size())));
            rects_.push_back(rect);
            for (const ReportValue value : kind.values) {
                Envelope envelope{value, plot_.addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft)),
                                  plot_.addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft))};
                // With the channel set, the brush fills down to the low graph instead of the zero
                // line; it is translucent, so overlapping values stay visible.
                envelope.high->setChannelFillGraph(envelope.low);
                envelope.high->setBrush(QColor(30, 90, 200, 80));
                envelopes_.push_back(envelope);
            }
        }
    }

    QWidget& widget() override { return plot_; }

    void draw(const Envelopes& envelopes, std::int64_t fromMs, std::int64_t toMs) override
    {
        for (Envelope& envelope : envelopes_) {
            QVector<QCPGraphData> high, low;
            for (const EnvelopePoint& point : envelopes[static_cast<std::size_t>(envelope.value)]) {
                // The date ticker reads keys as seconds since the epoch, so 1,184,700,000,000 ms
                // becomes 1,184,700,000.
                const double seconds = static_cast<double>(point.timeMs) / 1000;
                high.append({seconds, point.max});
                low.append({seconds, point.min});
            }
            // `true` promises data already sorted by time, which skips the sort; the envelope's
            // points must therefore come in time order.
            envelope.high->data()->set(high, true);
            envelope.low->data()->set(low, true);
        }
        for (QCPAxisRect* rect : rects_) {
            rect->axis(QCPAxis::atBottom)->setRange(static_cast<double>(fromMs) / 1000, static_cast<double>(toMs) / 1000);
            // Rescaling looks at the graphs' data, so it has to follow the loop that sets it.
            rect->axis(QCPAxis::atLeft)->rescale();
        }
        plot_.replot();
    }

private:
    QCustomPlot plot_;
    std::vector<QCPAxisRect*> rects_;
    std::vector<Envelope> envelopes_;
};

} // namespace

std::unique_ptr<RedrawSketch> MakeCustomPlotSketch()
{
    return std::make_unique<CustomPlotSketch>();
}
