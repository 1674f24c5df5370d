#include "dashboard/DashboardWindow.h"


#include "alarms/AlarmTracker.h"
#include "dashboard/AlarmColours.h"
#include "dashboard/AlarmList.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/DashboardTheme.h"
#include "dashboard/EventsPanel.h"
#include "dashboard/ExportDialog.h"
#include "dashboard/HistoryExplorer.h"
#include "dashboard/RecentEvents.h"
#include "dashboard/LampGrid.h"
#include "dashboard/ValueTile.h"
#include "monitor/Event.h"
#include "monitor/MonitorCore.h"
#include "monitor/OperatorName.h"
#include "monitor/Reading.h"
#include "monitor/WallClock.h"
#include "shell/RepaintLimiter.h"
#include "store/StoreReader.h"
#include "trends/TrendRecorder.h"
#include "trends/TrendView.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The main window's road for a remark, where its settings offer remarks.
EventsPanel::RemarkWriter RemarkWriterOf(MonitorCore& core)
{
    if (!core.settings().NOTE_FUNCTION)
        return {};
    return [&core](const QString& remark) { core.WriteRemark(remark, OperatorLoginName()); };
}

// The trend as the settings ask; a range they give wrongly is told and
// fitted instead.
TrendView* MakeTrendView(const DashboardWindow::Parts& parts, QWidget* parent)
{
    TrendOptions options = TrendOptionsFrom(parts.core.settings());
    options.look = DashboardTheme::TrendColours();
    for (const std::string& problem : options.ranges.problems)
        parts.core.ReportProblem(EventKind::SettingsProblem, QString::fromStdString(problem));
    return new TrendView(parts.trends, options, parent);
}

} // namespace

DashboardWindow::DashboardWindow(const Parts& parts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      core_(parts.core),
      tracker_(parts.tracker),
      trends_(parts.trends),
      clock_(parts.clock),
      header_(new DashboardHeader(
          QString::fromStdString(UnitName(core_.settings(), core_.settingsPath().toStdString())), this)),
      lamps_(new LampGrid(this)),
      banner_(new QLabel(this)),
      alarms_(new AlarmList(parts.tracker, this)),
      events_(new EventsPanel(RemarkWriterOf(parts.core), this)),
      trend_(MakeTrendView(parts, this)),
      explorer_(new HistoryExplorer({*trend_, *events_, parts.clock, [this] { return historyStore(); }}, this)),
      exportButton_(new QPushButton(QStringLiteral("Export…"), this)),
      refresh_(new QTimer(this)),
      repaint_(new QTimer(this))
{
    setObjectName(QStringLiteral("Dashboard"));
    setWindowTitle(QString::fromStdString(core_.settings().FormCaption) + QStringLiteral(" - Dashboard"));
    banner_->setObjectName(QStringLiteral("SilenceBanner"));
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold; padding: 6px;")
                               .arg(DashboardTheme::Css(DashboardTheme::Tone::AlarmFill),
                                    DashboardTheme::Css(DashboardTheme::Tone::AlarmText)));
    banner_->hide();

    for (std::size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i] = new ValueTile(static_cast<ReportValue>(i), this);
    arrange();

    fitToScreen();
    alarms_->setFlashing(core_.settings().DashboardFlash);
    new QShortcut(QKeySequence(Qt::Key_F11), this, [this] { toggleFullScreen(); });
    addHistoryKeys();
    // Events, flashes and values each ask for a repaint; painted together,
    // at the main window's pace, they cost a fraction.
    new RepaintLimiter(this, std::chrono::milliseconds(200));
    repaint_->setInterval(200);
    repaint_->setSingleShot(true);
    connect(repaint_, &QTimer::timeout, this, &DashboardWindow::showLatest);
    refresh_->setInterval(1000);
    connect(refresh_, &QTimer::timeout, this, &DashboardWindow::refresh);
    connect(&tracker_, &AlarmTracker::changed, this, &DashboardWindow::alarmsChanged);
    exportButton_->setToolTip(QStringLiteral("Export the range shown (Ctrl+E)"));
    connect(exportButton_, &QPushButton::clicked, this, &DashboardWindow::openExportDialog);
    connect(explorer_, &HistoryExplorer::liveChanged, alarms_, &QWidget::setVisible);
    core_.addObserver(*this);
    if (parts.recentEvents)
        events_->addKnown({parts.recentEvents->rows().begin(), parts.recentEvents->rows().end()});
    if (!historyStore().empty())
        events_->fillFrom(historyStore(), clock_.NowMilliseconds());
}

DashboardWindow::~DashboardWindow()
{
    core_.removeObserver(*this);
}

namespace {

constexpr int TrendLeastHeight = 200;
// The events panel's width in text heights.
constexpr int EventsWidthInText = 33;

} // namespace

// Rows across the whole width, which the value names, the lamp captions
// and the alarm list's columns need on a small screen: the values, the
// lamps, the alarm list (or a past range's alarms), the trend beside the
// events.
void DashboardWindow::arrange()
{
    auto* values = new QHBoxLayout;
    for (ValueTile* tile : tiles_)
        values->addWidget(tile);

    auto* alarms = new QWidget(this);
    auto* alarmsColumn = new QVBoxLayout(alarms);
    alarmsColumn->setContentsMargins(0, 0, 0, 0);
    alarmsColumn->addWidget(alarms_);
    alarmsColumn->addWidget(explorer_->alarmTable());
    past_ = new QSplitter(Qt::Horizontal, this);
    past_->setChildrenCollapsible(false);
    past_->addWidget(trend_);
    past_->addWidget(events_);
    // Its plots would ask for more than a small screen has left; they draw
    // in what they are given.
    trend_->setMinimumHeight(TrendLeastHeight);

    auto* history = new QSplitter(Qt::Vertical, this);
    history->setChildrenCollapsible(false);
    history->addWidget(alarms);
    history->addWidget(past_);
    history->setSizes({2000, 3000});

    auto* actions = new QHBoxLayout;
    actions->addWidget(explorer_);
    actions->addStretch();
    actions->addWidget(exportButton_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(header_);
    column->addWidget(banner_);
    column->addLayout(values, 1);
    column->addWidget(lamps_);
    column->addWidget(history, 5);
    column->addLayout(actions);
}

void DashboardWindow::alarmsChanged()
{
    markNewRaises();
    alarms_->refresh(clock_.NowMilliseconds());
}

void DashboardWindow::markNewRaises()
{
    // Raise times are whole seconds: within the newest second marked, the
    // alarms already marked tell the new raises from the old.
    for (const AlarmOccurrence& occurrence : tracker_.occurrences()) {
        const qint64 raisedMs = occurrence.raised.toMSecsSinceEpoch();
        const bool seen = raisedMs < lastMarkedMs_ || (raisedMs == lastMarkedMs_ && markedAtLast_.contains(occurrence.alarm));
        if (seen)
            continue;
        if (raisedMs > lastMarkedMs_) {
            lastMarkedMs_ = raisedMs;
            markedAtLast_.clear();
        }
        markedAtLast_.insert(occurrence.alarm);
        trends_.markAlarm(raisedMs, QString::fromUtf8(AlarmTracker::AlarmName(occurrence.alarm)));
    }
}

void DashboardWindow::refresh()
{
    const qint64 now = clock_.NowMilliseconds();
    header_->showLink(core_.Link(), now);
    alarms_->refresh(now);
    trend_->refresh(now);
    events_->refresh(now);
    explorer_->followTrend();
}

void DashboardWindow::reportDecoded(const Reading& reading, bool)
{
    latest_.emplace(reading.values, reading.page.LampOn);
    if (!repaint_->isActive())
        repaint_->start();
}

void DashboardWindow::showLatest()
{
    if (!latest_)
        return;
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->showValue(latest_->first[i]);
    lamps_->showLamps(latest_->second);
    latest_.reset();
    // Made stale before this reading came (see setStale): it is current.
    setStale(false);
}

void DashboardWindow::eventHappened(const Event& event)
{
    header_->showLink(core_.Link(), event.timeMilliseconds);
    events_->add(event);
    switch (event.kind) {
    case EventKind::Silence:
        silenceBanner_ = QStringLiteral("受信なし  ") + event.Text();
        return showSilence();
    case EventKind::Resumed: return banner_->hide();
    case EventKind::PortLost:
        showBanner(QStringLiteral("Lost COMM:%1").arg(event.port.value_or(0)));
        return setStale(true);
    case EventKind::PortOpened:
    case EventKind::PortReopened: return showPortBack();
    default: return;
    }
}

void DashboardWindow::showPortBack()
{
    // A unit still silent keeps its silence banner until it reports; the
    // values stay stale until a report is shown.
    if (core_.Silent())
        showSilence();
    else
        banner_->hide();
}

void DashboardWindow::showSilence()
{
    showBanner(silenceBanner_);
    setStale(true);
}

void DashboardWindow::showBanner(const QString& text)
{
    banner_->setText(text);
    banner_->show();
}

void DashboardWindow::setStale(bool stale)
{
    if (stale == stale_)
        return;
    // A reading that came before is shown first, so it goes stale with the
    // rest instead of making them look current again.
    if (stale)
        showLatest();
    stale_ = stale;
    for (ValueTile* tile : tiles_)
        tile->setStale(stale);
    lamps_->setStale(stale);
}

void DashboardWindow::toggleFullScreen()
{
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void DashboardWindow::fitToScreen()
{
    const DashboardTheme::Sizes sizes = DashboardTheme::SizesFor(screen()->size());
    DashboardTheme::Apply(*this, sizes);
    for (ValueTile* tile : tiles_)
        tile->setSizes(sizes.caption, sizes.digits);
    lamps_->setCaptionPixels(sizes.caption);
    QFont bannerFont = banner_->font();
    bannerFont.setPixelSize(sizes.caption * 3 / 2);
    banner_->setFont(bannerFont);
    header_->setTextPixels(sizes.caption);
    // Set, so that the layout never raises it: a longer text shown would
    // otherwise grow the window past its screen, out of full screen.
    setMinimumSize(DashboardTheme::MinimumSizeFor(sizes));
}

void DashboardWindow::openOnScreen()
{
    fitToScreen();
    const QRect room = screen()->availableGeometry();
    resize(DashboardTheme::OpeningSize(room, DashboardTheme::SizesFor(screen()->size())));
    move(room.center() - rect().center());
    // The events as wide as their columns need, the trend the rest.
    const int events = DashboardTheme::SizesFor(screen()->size()).text * EventsWidthInText;
    past_->setSizes({width() - events, events});
    connect(windowHandle(), &QWindow::screenChanged, this, &DashboardWindow::fitToScreen);
}

void DashboardWindow::showEvent(QShowEvent* event)
{
    if (!opened_) {
        opened_ = true;
        openOnScreen();
    }
    QWidget::showEvent(event);
    refresh();
    refresh_->start();
}

void DashboardWindow::hideEvent(QHideEvent* event)
{
    refresh_->stop();
    QWidget::hideEvent(event);
}

ExportDialog* DashboardWindow::exportDialog() const
{
    return exportDialog_;
}

void DashboardWindow::openExportDialog()
{
    const TimeRange range = explorer_->exportRange();
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(range.fromMs);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(range.toMs);
    if (exportDialog_) {
        exportDialog_->setRange(from, to);
        exportDialog_->raise();
        exportDialog_->activateWindow();
        return;
    }
    exportDialog_ = new ExportDialog(storePath(), from, to, this);
    exportDialog_->setAttribute(Qt::WA_DeleteOnClose);
    exportDialog_->show();
}

std::string DashboardWindow::storePath() const
{
    return core_.LogFileName().isEmpty() ? std::string() : StorePathFor(core_.LogFileName().toStdString());
}

std::string DashboardWindow::historyStore() const
{
    return core_.settings().Store.Enabled ? storePath() : std::string();
}

void DashboardWindow::addHistoryKeys()
{
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, [this] { explorer_->stepBack(); });
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this, [this] { explorer_->stepForward(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { explorer_->backToLive(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] { explorer_->startEdit()->setFocus(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this, [this] { openExportDialog(); });
}
