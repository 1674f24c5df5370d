#pragma once
// The five trend plots (volts, amperes, kilohertz, degrees, percent) as
// axis rectangles of one QCustomPlot, stacked on one time axis, so that a
// redraw paints one widget once; each plot's legend beside it, outside the
// data. Each value has a line for full-rate samples and a minimum/maximum
// band for per-second buckets, both broken where no report came; alarm
// raises are red strokes across all plots, one per pixel column at most,
// their names told by marksAt() (the tooltip). A cursor line follows the
// mouse through all plots.
#include "trends/TrendEnvelope.h"
#include "trends/TrendOptions.h"
#include "trends/TrendPlotKinds.h"
#include "trends/TrendRecorder.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QWidget;

class TrendPlots {
public:
    // Beyond this many full-rate samples a pixel column, they are drawn as
    // a band like the per-second buckets.
    static constexpr std::size_t BandAbove = 8;
    // The mouse finds a mark this many pixels either side of it.
    static constexpr int MarkReach = 3;

    TrendPlots(QWidget* parent, const TrendOptions& options);
    QCustomPlot* widget() const { return plot_; }

    void setTimeRange(std::int64_t fromMs, std::int64_t toMs);
    void showSamples(const TrendModel& model);
    void showEnvelopes(const TrendModel& model);
    void showMarks(const std::vector<AlarmMark>& marks);
    // The cursor line at `pos`'s time; hidden outside the plots.
    void setCursor(QPoint pos);
    // True when the plots moved or changed size in it: what was prepared
    // for the pixel columns before must be prepared again.
    bool replot();
    // Repaints the cursor line alone, on a layer of its own: cheap enough
    // for every move of the mouse.
    void replotCursor();

    // "hh:mm:ss.zzz  DC voltage 220 V", from what is drawn at `pos`; empty
    // outside the plots.
    QString valueAt(QPoint pos) const;
    // "19:46:02  F. High, Water 1 ×3" for the mark nearest to `pos` within
    // MarkReach pixels; empty where there is none.
    QString marksAt(QPoint pos) const;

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
    // The marks of one pixel column.
    struct MarkColumn {
        std::int64_t column;   // counted from the left edge
        double strokeSeconds;  // where it is drawn: the column's middle
        std::int64_t firstMs, lastMs;
        QString names;
    };

    void addPlot(int row, const TrendPlotKind& kind);
    void addMarksAndCursor(QCPAxisRect* rect);
    void showLine(const Curves& curves, const std::vector<TrendSample>& samples);
    void showBand(const Curves& curves, const std::vector<EnvelopePoint>& envelope);
    void fitValueAxes();
    int columns() const;
    double columnMs() const;
    QString curveTextAt(const Curves& curves, double seconds) const;

    QCustomPlot* plot_;
    TrendOptions options_;
    std::vector<QCPAxisRect*> rects_;
    std::vector<Curves> curves_;
    std::vector<QCPGraph*> marks_;  // one per plot, on its hidden right axis
    std::vector<QCPItemStraightLine*> cursor_;  // one per plot
    std::vector<MarkColumn> markColumns_;
    std::int64_t fromMs_ = 0, toMs_ = 0;
};
