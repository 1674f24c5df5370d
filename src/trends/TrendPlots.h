#pragma once
// The five trend plots (volts, amperes, kilohertz, degrees, percent) as
// axis rectangles of one QCustomPlot, stacked on one time axis, so that a
// redraw paints one widget once. Each value has a line for full-rate
// samples and a minimum/maximum band for per-second buckets;
// alarm raises are dashed red lines across all plots.
#include "trends/TrendEnvelope.h"
#include "trends/TrendPlotKinds.h"
#include "trends/TrendRecorder.h"

#include <QPoint>
#include <QSharedPointer>
#include <QString>
#include <cstdint>
#include <vector>

class QCPAxisRect;
class QCPAxisTickerDateTime;
class QCPGraph;
class QCustomPlot;
class QWidget;

class TrendPlots {
public:
    // A burst of marks closer than a pixel column is drawn once; beyond
    // this many columns only the newest are drawn, and names are written
    // only while there are few.
    static constexpr std::size_t MaxDrawnMarks = 200;
    static constexpr std::size_t MaxNamedMarks = 12;
    // Beyond this many full-rate samples a pixel column, they are drawn as
    // a band like the per-second buckets.
    static constexpr std::size_t BandAbove = 8;

    explicit TrendPlots(QWidget* parent);
    QCustomPlot* widget() const { return plot_; }

    void setTimeRange(std::int64_t fromMs, std::int64_t toMs);
    void showSamples(const TrendModel& model);
    void showEnvelopes(const TrendModel& model);
    void showMarks(const std::vector<AlarmMark>& marks);
    void replot();

    // "hh:mm:ss.zzz  DC voltage 220 V", from what is drawn at `pos`; empty
    // outside the plots.
    QString valueAt(QPoint pos) const;

private:
    struct Curves {
        ReportValue value;
        QCPAxisRect* rect;
        QCPGraph* line;  // full-rate samples
        // Per-second buckets: a zig-zag through each pixel column's minimum
        // and maximum, which paints the column's range as a solid band
        // (far cheaper than filling between two curves).
        QCPGraph* band;
    };

    void addPlot(int row, const TrendPlotKind& kind);
    void showBand(const Curves& curves, const std::vector<EnvelopePoint>& envelope);
    void fitValueAxes();
    int columns() const;
    void addMarkLine(double seconds);
    void addMarkName(double seconds, const QString& text, int row);
    QString curveTextAt(const Curves& curves, double seconds) const;

    QCustomPlot* plot_;
    QSharedPointer<QCPAxisTickerDateTime> ticker_;
    std::vector<QCPAxisRect*> rects_;
    std::vector<Curves> curves_;
    std::int64_t fromMs_ = 0, toMs_ = 0;
};
