/*
 * Shows a chosen time range on the trend, the events panel and the alarm table. A step notes
 * whether the range was live, takes over the trend's span, moves the range and ends in
 * showChosenRange, which updates the bar. Live, that cancels the query and lets the views follow
 * the core; otherwise read() fetches the range. The query's thread fills a recorder and event rows
 * of its own, and the widgets see them only when the finished read calls back on their thread.
 */
#include "dashboard/HistoryExplorer.h"

#include "dashboard/DashboardTheme.h"
#include "dashboard/EventRows.h"
#include "dashboard/EventsPanel.h"
#include "dashboard/RangeAlarms.h"
#include "dashboard/StoreQuery.h"
#include "monitor/WallClock.h"
#include "trends/TrendRecorder.h"
#include "trends/TrendView.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <deque>

namespace {

// The order must match the header labels in MakeAlarmTable; the last entry is the number of
// columns.
enum AlarmColumn { NameColumn, RaisedColumn, ClearedColumn, AcknowledgedColumn, AlarmColumnCount };

// The cell shows only the local time of day, so the tooltip carries the date for a range that
// crosses midnight. The table takes ownership of the item through setItem.
QTableWidgetItem* TimeItem(const std::optional<std::int64_t>& timeMs, const QString& none)
{
    if (!timeMs)
        return new QTableWidgetItem(none);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(*timeMs);
    auto* item = new QTableWidgetItem(time.toString(QStringLiteral("HH:mm:ss")));
    item->setToolTip(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return item;
}

// Starts hidden because the explorer starts live; showChosenRange shows it for a past range. It is
// not part of the bar's layout.
QTableWidget* MakeAlarmTable(QWidget* parent)
{
    auto* table = new QTableWidget(0, AlarmColumnCount, parent);
    table->setObjectName(QStringLiteral("RangeAlarmTable"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Alarm"), QStringLiteral("Raised"), QStringLiteral("Cleared"), QStringLiteral("Acknowledged")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->hide();
    return table;
}

// A past range must not be taken for the present at a glance: it wears
// the face of data that is not current.
void MarkIndicator(QLabel* indicator, bool live)
{
    const QString bold = QStringLiteral("font-weight: bold; padding: 2px 8px;");
    indicator->setStyleSheet(live ? bold
                                  : bold + QStringLiteral(" background: %1; color: %2;")
                                               .arg(DashboardTheme::Css(DashboardTheme::Tone::WarningFill),
                                                    DashboardTheme::Css(DashboardTheme::Tone::WarningText)));
}

} // namespace

// Views holds references to the trend, the events panel and the clock, so these must outlive the
// explorer.
HistoryExplorer::HistoryExplorer(const Views& views, QWidget* parent)
    : QWidget(parent),
      views_(views),
      range_(views.trend.spanMs()),
      query_(new StoreQuery(this)),
      indicator_(new QLabel(this)),
      start_(new QDateTimeEdit(this)),
      alarms_(MakeAlarmTable(this))
{
    setObjectName(QStringLiteral("HistoryExplorer"));
    indicator_->setObjectName(QStringLiteral("RangeIndicator"));
    start_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    start_->setCalendarPopup(true);
    start_->setToolTip(QStringLiteral("Start of the range to show (Ctrl+G)"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(indicator_);
    row->addWidget(addButton(QStringLiteral("◀ Earlier"), QStringLiteral("One window earlier (Alt+Left)"),
                             &HistoryExplorer::stepBack));
    row->addWidget(addButton(QStringLiteral("Later ▶"), QStringLiteral("One window later (Alt+Right)"),
                             &HistoryExplorer::stepForward));
    row->addWidget(start_);
    row->addWidget(addButton(QStringLiteral("Show"), QStringLiteral("Show the range from this start"),
                             &HistoryExplorer::pickStart));
    row->addWidget(addButton(QStringLiteral("Live"), QStringLiteral("Back to live (Esc)"), &HistoryExplorer::backToLive));
    connect(start_, &QDateTimeEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field loses the focus. Without this check, merely
        // tabbing out of the field would pick its time and start a read.
        if (start_->hasFocus())
            pickStart();
    });
    // Saying that it was live already sets up the bar and the views without emitting liveChanged.
    showChosenRange(true);
}

QPushButton* HistoryExplorer::addButton(const QString& caption, const QString& tip, void (HistoryExplorer::*step)())
{
    auto* button = new QPushButton(caption, this);
    button->setToolTip(tip);
    connect(button, &QPushButton::clicked, this, step);
    return button;
}

bool HistoryExplorer::reading() const
{
    return query_->running();
}

// A past range keeps its start, so only its end moves with the new length.
void HistoryExplorer::followTrendWindow()
{
    range_.setWindow(views_.trend.spanMs());
}

void HistoryExplorer::stepBack()
{
    // Taken before the move: afterwards range_ knows only the new state, and showChosenRange needs
    // both to tell a change.
    const bool wasLive = range_.live();
    followTrendWindow();
    range_.stepBack(views_.clock.NowMilliseconds());
    showChosenRange(wasLive);
}

void HistoryExplorer::stepForward()
{
    const bool wasLive = range_.live();
    followTrendWindow();
    range_.stepForward(views_.clock.NowMilliseconds());
    showChosenRange(wasLive);
}

// A time at or after now makes the range live, and the field then jumps to the start of the live
// window.
void HistoryExplorer::pickStart()
{
    const bool wasLive = range_.live();
    followTrendWindow();
    range_.pickStart(start_->dateTime().toMSecsSinceEpoch(), views_.clock.NowMilliseconds());
    showChosenRange(wasLive);
}

void HistoryExplorer::backToLive()
{
    const bool wasLive = range_.live();
    range_.backToLive();
    showChosenRange(wasLive);
}

// Called again and again by a timer, so an unchanged span must return early; otherwise each call
// would cancel the running read and start it afresh. Live, the new span waits until a step or an
// export takes it over.
void HistoryExplorer::followTrend()
{
    if (range_.live() || views_.trend.spanMs() == range_.windowMs())
        return;
    followTrendWindow();
    showChosenRange(false);
}

TimeRange HistoryExplorer::exportRange()
{
    // followTrend leaves the window alone while live, so it may lag behind the trend's span until
    // it is taken over here.
    if (range_.live())
        followTrendWindow();
    return range_.range(views_.clock.NowMilliseconds());
}

void HistoryExplorer::showChosenRange(bool wasLive)
{
    const bool live = range_.live();
    // The clock is read once, so the start field and the read work from the same range.
    const TimeRange shown = range_.range(views_.clock.NowMilliseconds());
    start_->setDateTime(QDateTime::fromMSecsSinceEpoch(shown.fromMs));
    indicator_->setText(range_.indicator());
    MarkIndicator(indicator_, live);
    alarms_->setVisible(!live);
    if (live) {
        // Cancelled before the views go live, so that a read ending late cannot put its past range
        // over them.
        query_->cancel();
        views_.trend.showLive();
        views_.events.showLive();
    } else {
        read(shown);
    }
    // Stepping from one past range to another emits nothing; only crossing between live and past
    // does.
    if (live != wasLive)
        emit liveChanged(live);
}

// The recorder and the rows are shared by the worker and showAll, and live until both are gone.
// The worker fills them and showAll reads them only after the work has returned, so they need no
// lock.
void HistoryExplorer::read(TimeRange range)
{
    const std::string path = views_.storePath();
    auto trend = std::make_shared<TrendRecorder>();
    auto events = std::make_shared<std::deque<EventRow>>();
    const auto showAll = [this, range, trend, events](const QString& problem) {
        views_.trend.showRange(trend, range.fromMs, range.toMs);
        // The panel and the alarm table are given the same rows, copied from the deque into a
        // vector, so both tell of the same events.
        const std::vector<EventRow> rows(events->begin(), events->end());
        views_.events.showHistory(rows, QStringLiteral("Events ") + range_.periodText());
        showAlarms(rows);
        indicator_->setText(problem.isEmpty() ? range_.indicator() : range_.indicator() + QStringLiteral("  (") + problem + QLatin1Char(')'));
    };
    // Without a store the views still leave live and show an empty range, with the reason beside
    // the period.
    if (path.empty())
        return showAll(QStringLiteral("no store"));
    // The views keep their former content until the read ends, so the indicator has to tell that
    // one is under way.
    indicator_->setText(range_.indicator() + QStringLiteral("  (reading the store…)"));
    query_->start(
        path,
        [range, trend, events](StoreReader& reader, const std::atomic<bool>& cancelled) {
            // Not needed: when the work returns false, StoreQuery::Read takes the error text from
            // the reader itself.
            std::string ignored;
            // The events are read only if the trend was filled. The callback answers false once
            // the query is cancelled, which matters because cancelling waits for this thread.
            return trend->fillRange(reader, range.fromMs, range.toMs, ignored, [&cancelled](double) { return !cancelled; })
                   && ReadEventRows(reader, range.fromMs, range.toMs, cancelled, *events);
        },
        [showAll](const QString& error) {
            // A store that does not exist or is not made yet gives an empty error, so it shows as
            // an empty range without a problem.
            showAll(error.isEmpty() ? QString() : QStringLiteral("the store could not be read: ") + error);
        });
}

// AlarmsOf puts the newest raise first, and the rows keep that order. Setting the row count drops
// surplus rows of the former range, and setItem replaces the cells that remain. An alarm without a
// raise time shows "before", as it was raised ahead of the range.
void HistoryExplorer::showAlarms(const std::vector<EventRow>& events)
{
    const std::vector<RangeAlarm> alarms = AlarmsOf(events);
    alarms_->setRowCount(static_cast<int>(alarms.size()));
    for (int row = 0; row < alarms_->rowCount(); ++row) {
        const RangeAlarm& alarm = alarms[static_cast<std::size_t>(row)];
        alarms_->setItem(row, NameColumn, new QTableWidgetItem(alarm.name));
        alarms_->setItem(row, RaisedColumn, TimeItem(alarm.raisedMs, QStringLiteral("before")));
        alarms_->setItem(row, ClearedColumn, TimeItem(alarm.clearedMs, QStringLiteral("–")));
        alarms_->setItem(row, AcknowledgedColumn, TimeItem(alarm.acknowledgedMs, QStringLiteral("–")));
    }
}
