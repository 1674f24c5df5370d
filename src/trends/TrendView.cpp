#include "trends/TrendView.h"

#include "trends/TrendPlots.h"
#include "trends/TrendRecorder.h"

#include <qcustomplot.h>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

struct OfferedWindow {
    const char* caption;
    std::chrono::seconds span;
};

constexpr OfferedWindow OfferedWindows[] = {
    {"1 min", std::chrono::minutes(1)},
    {"10 min", std::chrono::minutes(10)},
    {"1 h", std::chrono::hours(1)},
    {"8 h", std::chrono::hours(8)},
};

// One notch of the wheel shows this share of the span, or its inverse.
constexpr double ZoomPerNotch = 0.8;

} // namespace

TrendView::TrendView(const TrendRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeControls());
    plots_ = std::make_unique<TrendPlots>(this);
    layout->addWidget(plots_->widget(), 1);
    connect(plots_->widget(), &QCustomPlot::mouseWheel, this, &TrendView::zoom);
    connect(plots_->widget(), &QCustomPlot::mouseMove, this, &TrendView::pointAt);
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
        windows_->addButton(button, static_cast<int>(offered.span.count()));
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, span = offered.span] { setWindow(span); });
    }
    pause_ = new QPushButton(tr("Pause"), bar);
    pause_->setCheckable(true);
    connect(pause_, &QPushButton::toggled, this, &TrendView::setPaused);
    row->addWidget(pause_);
    valueUnderCursor_ = new QLabel(bar);
    valueUnderCursor_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(valueUnderCursor_, 1);
    return bar;
}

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

void TrendView::setPaused(bool paused)
{
    paused_ = paused;
    pause_->setChecked(paused);
    pause_->setText(paused ? tr("Resume") : tr("Pause"));
    if (!paused && !range_) {
        toMs_ = latestMs_;
        redraw();
    }
}

void TrendView::refresh(std::int64_t nowMs)
{
    latestMs_ = nowMs;
    if (paused_ || range_)
        return;
    toMs_ = nowMs;
    redraw();
}

void TrendView::showRange(std::shared_ptr<const TrendRecorder> range, std::int64_t fromMs, std::int64_t toMs)
{
    range_ = std::move(range);
    spanMs_ = std::max<std::int64_t>(toMs - fromMs, 1);
    toMs_ = toMs;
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

void TrendView::redraw()
{
    const std::int64_t fromMs = toMs_ - spanMs_;
    const TrendModel& model = shown().model();
    plots_->setTimeRange(fromMs, toMs_);
    // Every report while the range lies within the full-rate ten minutes.
    if (fromMs >= model.newestMs() - TrendModel::FullRateSpanMs)
        plots_->showSamples(model);
    else
        plots_->showEnvelopes(model);
    plots_->showMarks(shown().alarmMarks(fromMs, toMs_));
    plots_->replot();
    updateValueUnderCursor();
}

// Running, a zoom keeps the right edge at the present; paused, it keeps the
// time under the mouse where it is.
void TrendView::zoom(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    const auto newSpan = std::clamp<std::int64_t>(std::llround(static_cast<double>(spanMs_) * std::pow(ZoomPerNotch, notches)),
                                                  ShortestSpanMs, TrendModel::BucketSpanMs);
    if (paused_) {
        const QCPAxisRect* rect = plots_->widget()->axisRects().front();
        const double anchorMs = rect->axis(QCPAxis::atBottom)->pixelToCoord(event->position().x()) * 1000;
        const double share = (static_cast<double>(toMs_) - anchorMs) / static_cast<double>(spanMs_);
        toMs_ = std::llround(anchorMs + share * static_cast<double>(newSpan));
    }
    spanMs_ = newSpan;
    checkWindowButton(std::chrono::seconds(0));
    event->accept();
    redraw();
}

void TrendView::pointAt(QMouseEvent* event)
{
    cursor_ = event->position().toPoint();
    updateValueUnderCursor();
}

void TrendView::updateValueUnderCursor()
{
    valueUnderCursor_->setText(plots_->valueAt(cursor_));
}

QString TrendView::valueUnderCursor() const
{
    return valueUnderCursor_->text();
}
