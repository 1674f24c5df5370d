/*
 * Shows a recorder's trend in a movable time window, with controls for its width, a pause and a
 * readout of the values under the mouse. The window is kept as its right edge and its span;
 * buttons, keys, wheel and refreshes change these two and end in redraw, which hands the range to
 * the plots. It follows the present unless paused or showing a past range, while the latest time
 * is noted all along so that it can catch up.
 */
#include "trends/TrendView.h"

#include "trends/TrendPlots.h"
#include "trends/TrendRecorder.h"

#include <qcustomplot.h>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

struct OfferedWindow {
    const char* caption;
    std::chrono::seconds span;
    Qt::Key key;
};

constexpr OfferedWindow OfferedWindows[] = {
    {"1 min", std::chrono::minutes(1), Qt::Key_1},
    {"10 min", std::chrono::minutes(10), Qt::Key_2},
    {"1 h", std::chrono::hours(1), Qt::Key_3},
    {"8 h", std::chrono::hours(8), Qt::Key_4},
};

constexpr Qt::Key PauseKey = Qt::Key_P;

// Dark on light whatever the window around it is painted in, so that the
// values under the cursor are always readable.
const char* const ReadoutStyle =
    "QLabel#TrendReadout { color: #000000; background: #f4f4f0; border: 1px solid #707070; padding: 1px 4px; }";

// One notch of the wheel shows this share of the span, or its inverse.
constexpr double ZoomPerNotch = 0.8;

} // namespace

// setWindow draws at once, so the controls, the plots and the right edge must be in place before
// it is called.
TrendView::TrendView(const TrendRecorder& recorder, const TrendOptions& options, QWidget* parent)
    : QWidget(parent), recorder_(recorder)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeControls());
    plots_ = std::make_unique<TrendPlots>(this, options);
    layout->addWidget(plots_->widget(), 1);
    connect(plots_->widget(), &QCustomPlot::mouseWheel, this, &TrendView::zoom);
    connect(plots_->widget(), &QCustomPlot::mouseMove, this, &TrendView::pointAt);
    addKeys();
    latestMs_ = toMs_ = recorder.model().newestMs();
    setWindow(std::chrono::minutes(10));
}

TrendView::~TrendView() = default;

QWidget* TrendView::makeControls()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    windows_ = new QButtonGroup(bar);
    for (const OfferedWindow& offered : OfferedWindows) {
        auto* button = new QPushButton(QString::fromLatin1(offered.caption), bar);
        button->setCheckable(true);
        button->setToolTip(tr("Key %1").arg(QKeySequence(offered.key).toString()));
        // The span in seconds serves as the button's id, 600 for "10 min", which checkWindowButton
        // compares with.
        windows_->addButton(button, static_cast<int>(offered.span.count()));
        row->addWidget(button);
        // Connected to clicked, not toggled: checkWindowButton checks buttons from code, which
        // emits toggled only, and so does not set the window again.
        connect(button, &QPushButton::clicked, this, [this, span = offered.span] { setWindow(span); });
    }
    pause_ = new QPushButton(tr("Pause"), bar);
    pause_->setCheckable(true);
    pause_->setToolTip(tr("Key %1").arg(QKeySequence(PauseKey).toString()));
    connect(pause_, &QPushButton::toggled, this, &TrendView::setPaused);
    row->addWidget(pause_);
    valueUnderCursor_ = new QLabel(bar);
    valueUnderCursor_->setObjectName(QStringLiteral("TrendReadout"));
    valueUnderCursor_->setStyleSheet(QString::fromLatin1(ReadoutStyle));
    valueUnderCursor_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // However long the values, they never make the window wider.
    valueUnderCursor_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(valueUnderCursor_, 1);
    fillProgress_ = new QProgressBar(bar);
    fillProgress_->setObjectName(QStringLiteral("TrendFillProgress"));
    fillProgress_->setFormat(tr("Reading the store: %p %"));
    fillProgress_->setRange(0, 100);
    fillProgress_->hide();
    row->addWidget(fillProgress_);
    return bar;
}

void TrendView::addKeys()
{
    for (const OfferedWindow& offered : OfferedWindows)
        new QShortcut(QKeySequence(offered.key), this, [this, span = offered.span] { setWindow(span); });
    new QShortcut(QKeySequence(PauseKey), this, [this] { setPaused(!paused_); });
}

// The right edge stays where it is; only the left one moves.
void TrendView::setWindow(std::chrono::seconds span)
{
    spanMs_ = std::clamp<std::int64_t>(span.count() * 1000, ShortestSpanMs, TrendModel::BucketSpanMs);
    checkWindowButton(span);
    redraw();
}

// A span that is not one of the buttons (a zoom) leaves none checked, which
// an exclusive group allows only while it is not exclusive.
void TrendView::checkWindowButton(std::chrono::seconds span)
{
    windows_->setExclusive(false);
    for (QAbstractButton* button : windows_->buttons())
        button->setChecked(windows_->id(button) == span.count());
    windows_->setExclusive(true);
}

// Reached from the button's toggled signal and from the key. setChecked calls back into this
// method when the state changes, and the recursion ends there because setting an unchanged state
// emits nothing.
void TrendView::setPaused(bool paused)
{
    paused_ = paused;
    pause_->setChecked(paused);
    pause_->setText(paused ? tr("Resume") : tr("Pause"));
    // While a past range is shown, resuming leaves the picture alone; showLive takes up the latest
    // time later.
    if (!paused && !range_) {
        toMs_ = latestMs_;
        redraw();
    }
}

void TrendView::refresh(std::int64_t nowMs)
{
    // Noted even while paused or showing a range, so that resuming jumps straight to the present.
    latestMs_ = nowMs;
    showFillProgress();
    if (paused_ || range_)
        return;
    toMs_ = nowMs;
    redraw();
}

void TrendView::showRange(std::shared_ptr<const TrendRecorder> range, std::int64_t fromMs, std::int64_t toMs)
{
    range_ = std::move(range);
    // At least 1 ms, as zoom divides by the span.
    spanMs_ = std::max<std::int64_t>(toMs - fromMs, 1);
    toMs_ = toMs;
    // Compared in whole seconds, so a range of 3,600,000 ms checks the "1 h" button and one of 25
    // minutes checks none.
    checkWindowButton(std::chrono::seconds(spanMs_ / 1000));
    redraw();
}

void TrendView::showLive()
{
    range_.reset();
    if (!paused_)
        toMs_ = latestMs_;
    redraw();
}

void TrendView::showFillProgress()
{
    const std::optional<double> share = shown().filling();
    fillProgress_->setVisible(share.has_value());
    if (share)
        fillProgress_->setValue(static_cast<int>(std::lround(*share * 100)));
}

void TrendView::redraw()
{
    showFillProgress();
    // Drawn again when the plots found a new size in the first drawing.
    if (drawRange())
        drawRange();
    // Needed although the mouse has not moved: after a redraw the same pixel can stand for another
    // time and value.
    updateValueUnderCursor();
}

// Returns what replot tells, true when the plots changed place or size. redraw then repeats the
// drawing just once and ignores the second answer, so this cannot loop.
bool TrendView::drawRange()
{
    const std::int64_t fromMs = toMs_ - spanMs_;
    // The start of the range decides as well as its length. Ten minutes ending at the newest
    // report begin exactly on the limit and still show samples; one minute from half an hour
    // before it is drawn from the buckets.
    const TrendModel& model = shown().model();
    plots_->setTimeRange(fromMs, toMs_);
    // Every report while the range lies within the full-rate ten minutes.
    if (spanMs_ <= TrendModel::FullRateSpanMs && fromMs >= model.newestMs() - TrendModel::FullRateSpanMs)
        plots_->showSamples(model);
    else
        plots_->showEnvelopes(model);
    plots_->showMarks(shown().alarmMarks(fromMs, toMs_));
    return plots_->replot();
}

// Running, a zoom keeps the right edge at the present; paused, it keeps the
// time under the mouse where it is.
void TrendView::zoom(QWheelEvent* event)
{
    // Qt reports 120 for one notch of a usual wheel; finer devices give fractions, which the power
    // below handles. A purely sideways scroll has no vertical part and is left alone.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    // One notch up turns 600 s into 480 s, one down into 750 s. At either limit the span stays
    // put.
    const auto newSpan = std::clamp<std::int64_t>(std::llround(static_cast<double>(spanMs_) * std::pow(ZoomPerNotch, notches)),
                                                  ShortestSpanMs, TrendModel::BucketSpanMs);
    if (paused_) {
        const QCPAxisRect* rect = plots_->widget()->axisRects().front();
        // The axis counts in seconds, the view in milliseconds. The first plot will do for all of
        // them, as they share one time axis.
        const double anchorMs = rect->axis(QCPAxis::atBottom)->pixelToCoord(event->position().x()) * 1000;
        // The part of the span to the right of the mouse, kept the same in the new span. With 600
        // s ending at 1000 s and the mouse at 850 s it is 0.25; at 480 s the right edge becomes
        // 850 + 120 = 970 s.
        const double share = (static_cast<double>(toMs_) - anchorMs) / static_cast<double>(spanMs_);
        toMs_ = std::llround(anchorMs + share * static_cast<double>(newSpan));
    }
    spanMs_ = newSpan;
    // No button has the id 0, so a zoom unchecks them all, even if it lands on an offered span.
    checkWindowButton(std::chrono::seconds(0));
    event->accept();
    redraw();
}

// The position is kept so that later redraws can read the values there again. The line is set
// before its layer is repainted, and the curves are not drawn anew for a mouse move.
void TrendView::pointAt(QMouseEvent* event)
{
    cursor_ = event->position().toPoint();
    updateValueUnderCursor();
    plots_->replotCursor();
}

void TrendView::updateValueUnderCursor()
{
    plots_->setCursor(cursor_);
    valueUnderCursor_->setText(plots_->valueAt(cursor_));
    plots_->widget()->setToolTip(plots_->marksAt(cursor_));
}

QString TrendView::valueUnderCursor() const
{
    return valueUnderCursor_->text();
}
