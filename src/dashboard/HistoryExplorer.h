#pragma once
// The dashboard's history explorer: a bar with the range shown ("LIVE" or
// "HISTORY 2026-12-16 03:00–04:00"), one window earlier or later, a start
// to pick and the way back to live. A past range is read from the store on
// a thread of its own, then the trend, the events panel and a table of the
// range's alarms show it; live, they follow the core again. The window's
// length is the trend's.
#include "dashboard/HistoryRange.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class EventsPanel;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class StoreQuery;
class TrendView;
class WallClock;
struct EventRow;

class HistoryExplorer : public QWidget {
    Q_OBJECT
public:
    struct Views {
        TrendView& trend;
        EventsPanel& events;
        WallClock& clock;
        // The store to read; empty when there is none.
        std::function<std::string()> storePath;
    };

    explicit HistoryExplorer(const Views& views, QWidget* parent = nullptr);

    void stepBack();
    void stepForward();
    // The start field's time.
    void pickStart();
    void backToLive();
    // A window picked or zoomed on the trend while a past range is shown:
    // the range of that length from the same start. Its owner's timer asks.
    void followTrend();
    // What Export… offers: the range shown.
    TimeRange exportRange();

    const HistoryRange& range() const { return range_; }
    bool reading() const;
    QLabel* indicator() const { return indicator_; }
    QDateTimeEdit* startEdit() const { return start_; }
    // The past range's alarms, shown instead of the alarm list.
    QTableWidget* alarmTable() const { return alarms_; }

signals:
    void liveChanged(bool live);

private:
    QPushButton* addButton(const QString& caption, const QString& tip, void (HistoryExplorer::*step)());
    void followTrendWindow();
    void showChosenRange(bool wasLive);
    void read(TimeRange range);
    void showAlarms(const std::vector<EventRow>& events);

    Views views_;
    HistoryRange range_;
    StoreQuery* query_;
    QLabel* indicator_;
    QDateTimeEdit* start_;
    QTableWidget* alarms_;
};
