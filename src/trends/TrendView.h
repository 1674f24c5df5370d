#pragma once
// The trend of the seven values against a real time axis, from a trend
// recorder: windows of 1 minute, 10 minutes, 1 hour and 8 hours (keys 1 to
// 4), one plot per unit kind, alarm raises marked (their names in the
// tooltip), pause and resume (key P), zoom with the mouse wheel, and a
// cursor line with the values under it. Spans up to 10 minutes draw every
// report; longer ones each second's minimum and maximum.
//
// It draws only when told: refresh(now) from its owner's timer, a change of
// window, pause or zoom. Runs on the thread of the recorder. While the
// recorder is filled from the store, a bar tells how far that has got.
//
// Instead of the live trend it can show a past range read from the store,
// until told to show the live trend again.
#include "trends/TrendOptions.h"

#include <QWidget>
#include <memory>
#include <chrono>
#include <cstdint>

class QButtonGroup;
class QLabel;
class QMouseEvent;
class QPushButton;
class QWheelEvent;
class QProgressBar;
class TrendPlots;
class TrendRecorder;

class TrendView : public QWidget {
public:
    // A zoom never shows less than this, nor more than the 8 hours kept.
    static constexpr std::int64_t ShortestSpanMs = 10'000;

    explicit TrendView(const TrendRecorder& recorder, const TrendOptions& options = {}, QWidget* parent = nullptr);
    ~TrendView() override;

    // One of the offered windows (or any span up to 8 hours); ends a zoom.
    void setWindow(std::chrono::seconds span);
    // Paused, the drawn range stays where it is while time goes on.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Draws up to `nowMs` (milliseconds since the epoch) unless paused or
    // showing a range.
    void refresh(std::int64_t nowMs);
    std::int64_t spanMs() const { return spanMs_; }

    // [fromMs, toMs) from `range` (a recorder filled from the store for
    // it) instead of the live trend, until showLive().
    void showRange(std::shared_ptr<const TrendRecorder> range, std::int64_t fromMs, std::int64_t toMs);
    void showLive();
    bool showingRange() const { return range_ != nullptr; }

    // What the label says about the point under the mouse.
    QString valueUnderCursor() const;

private:
    QWidget* makeControls();
    void addKeys();
    void checkWindowButton(std::chrono::seconds span);
    void redraw();
    bool drawRange();
    void zoom(QWheelEvent* event);
    void pointAt(QMouseEvent* event);
    void updateValueUnderCursor();
    void showFillProgress();

    const TrendRecorder& shown() const { return range_ ? *range_ : recorder_; }

    const TrendRecorder& recorder_;
    std::shared_ptr<const TrendRecorder> range_;
    std::unique_ptr<TrendPlots> plots_;
    QButtonGroup* windows_;
    QPushButton* pause_;
    QLabel* valueUnderCursor_;
    QProgressBar* fillProgress_;
    std::int64_t spanMs_ = 10 * 60 * 1000;
    std::int64_t toMs_ = 0;      // right edge of what is drawn
    std::int64_t latestMs_ = 0;  // the newest time refresh() was given
    bool paused_ = false;
    QPoint cursor_{-1, -1};
};
