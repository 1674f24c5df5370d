#pragma once
// The dashboard: a second, resizable window (F11: full screen) that follows
// the monitor core, not the main window: a header with the unit's state and
// clock, the seven values in large digits,
// the sixteen lamps, the silence as a full-width banner, the alarm list and
// the trend of the values. It stays correct while the main window's
// analysis switch is off.
#include "monitor/MonitorObserver.h"
#include "report/ReportValues.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>
#include <functional>

class AlarmList;
class DashboardHeader;
class AlarmTracker;
class EventsPanel;
class ExportDialog;
class HistoryExplorer;
class LampGrid;
class MonitorCore;
class QLabel;
class RecentEvents;
class QPushButton;
class QSplitter;
class QTimer;
class TrendRecorder;
class TrendView;
class ValueTile;
class WallClock;

class DashboardWindow : public QWidget, private MonitorObserver {
    Q_OBJECT
public:
    struct Parts {
        MonitorCore& core;
        AlarmTracker& tracker;
        TrendRecorder& trends;
        WallClock& clock;
        // The events since the start, when something kept them.
        const RecentEvents* recentEvents = nullptr;
    };

    explicit DashboardWindow(const Parts& parts, QWidget* parent = nullptr);
    ~DashboardWindow() override;

    // Once a second: the header, durations, the trend up to now. A timer calls it while
    // the window is shown; tests call it themselves.
    void refresh();
    // Shows the newest reading's values and lamps; a timer calls it five
    // times a second at most, tests call it themselves.
    void showLatest();

    ValueTile* tile(ReportValue value) const { return tiles_[static_cast<std::size_t>(value)]; }
    DashboardHeader* header() const { return header_; }
    LampGrid* lamps() const { return lamps_; }
    QLabel* banner() const { return banner_; }
    AlarmList* alarms() const { return alarms_; }
    EventsPanel* events() const { return events_; }
    TrendView* trend() const { return trend_; }
    HistoryExplorer* explorer() const { return explorer_; }
    QPushButton* exportButton() const { return exportButton_; }
    // The export dialog the button opened last, if it is still open.
    ExportDialog* exportDialog() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void eventHappened(const Event& event) override;

    void alarmsChanged();
    // Puts each alarm raised since the last call on the trend's time axis.
    void markNewRaises();
    void showPortBack();
    void showSilence();  // the last silence event's banner, values stale
    void showBanner(const QString& text);
    void setStale(bool stale);
    void arrange();
    // Colours, text sizes and the minimum size for the screen it is on.
    void fitToScreen();
    // The first show: most of its screen, in the middle of it.
    void openOnScreen();
    void toggleFullScreen();
    void openExportDialog();
    // The store beside the history file the core writes now; empty while
    // there is none.
    std::string storePath() const;
    // The store the events and the history explorer read: none while the
    // store is switched off.
    std::string historyStore() const;
    void addHistoryKeys();

    MonitorCore& core_;
    AlarmTracker& tracker_;
    TrendRecorder& trends_;
    WallClock& clock_;
    qint64 lastMarkedMs_ = 0;
    QSet<int> markedAtLast_;
    DashboardHeader* header_;
    std::array<ValueTile*, ReportValueCount> tiles_{};
    LampGrid* lamps_;
    QLabel* banner_;
    QString silenceBanner_;
    AlarmList* alarms_;
    EventsPanel* events_;
    TrendView* trend_;
    QSplitter* past_ = nullptr;  // the trend beside the events
    HistoryExplorer* explorer_;
    QPushButton* exportButton_;
    QPointer<ExportDialog> exportDialog_;
    QTimer* refresh_;
    QTimer* repaint_;
    // The newest reading not shown yet: a fast line must not make the large
    // digits cost more than the receiving.
    std::optional<std::pair<ReportValues, std::array<bool, 16>>> latest_;
    bool opened_ = false;
    bool stale_ = false;  // silent or its port lost, since the last reading shown
};
