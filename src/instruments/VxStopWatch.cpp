#include "instruments/VxStopWatch.h"

#include <QCoreApplication>
#include <QTimer>

TVxStopWatch::TVxStopWatch(PerformanceCounter& counter,
                           std::function<void(const QString&)> showMessage, QWidget* parent)
    : TBevelPanel(parent)
    , Counter(counter)
    , ShowMessage(std::move(showMessage))
    , RefreshTimer(new QTimer(this))
{
    // A tick rate of zero or below could only divide by zero later; such a
    // counter counts as none.
    NoCounter_ = !Counter.QueryFrequency(Frequency_) || Frequency_ <= 0;

    hide();
    resize(124, 24);
    setInnerBevel(Bevel::Lowered);
    setText(QStringLiteral("0:00:00: 000:000"));
    setShownColor(Qt::white);
    QFont bold = font();
    bold.setPointSize(10);
    bold.setBold(true);
    setFont(bold);

    connect(RefreshTimer, &QTimer::timeout, this, &TVxStopWatch::Refresh);
}

QString TVxStopWatch::NoCounterMessage()
{
    return QStringLiteral("注意：procedure Start in VxStopWatch\r\n"
                          "この機種は高精度パフォーマンスカウンタがないため、VxStopWatchを使用できません。");
}

void TVxStopWatch::Start()
{
    if (NoCounter_) {
        if (ShowMessage)
            ShowMessage(NoCounterMessage());
        return;
    }
    // A running timer already has the interval; setting it again would
    // restart it, and Starts that come faster than the interval (one per
    // report) would then keep the refresh from ever ticking.
    if (!RefreshTimer->isActive())
        RefreshTimer->start(RefreshIntervalMs);
    QCoreApplication::processEvents();
    StartCount_ = Counter.QueryCounter();
}

void TVxStopWatch::Stop()
{
    if (NoCounter_)
        return;
    const std::int64_t now = Counter.QueryCounter();
    RefreshTimer->stop();
    ComputeReadings(now);
}

void TVxStopWatch::Refresh()
{
    ComputeReadings(Counter.QueryCounter());
}

void TVxStopWatch::ComputeReadings(std::int64_t now)
{
    // Wrapping subtraction: a counter that passes its limit still gives the
    // right difference, and nothing overflows.
    const auto elapsed = static_cast<std::int64_t>(static_cast<std::uint64_t>(now) -
                                                   static_cast<std::uint64_t>(StartCount_));
    Reading_ = ComputeReading(elapsed, Frequency_);
}
