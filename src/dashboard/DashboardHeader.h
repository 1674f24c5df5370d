#pragma once
// The dashboard's header, to tell at a glance whether the unit is healthy:
// its name, the clock, the time of the last report and one state in words
// that counts up while something is wrong ("Recording", "No report since
// 19:46:02 (00:12:34)", "Port lost since …", "Not recording").
#include "monitor/LinkStatus.h"

#include <QWidget>

class QLabel;

class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    DashboardHeader(const QString& unitName, QWidget* parent = nullptr);

    // Shows `link` as it is at `nowMs` (milliseconds since the epoch).
    void showLink(const LinkStatus& link, qint64 nowMs);
    // The height of its text; the dashboard sizes it with its window.
    void setTextPixels(int pixels);

    QLabel* unitLabel() const { return unit_; }
    QLabel* clockLabel() const { return clock_; }
    QLabel* lastReportLabel() const { return lastReport_; }
    QLabel* stateLabel() const { return state_; }

    // The state's words at `nowMs`.
    static QString StateText(const LinkStatus& link, qint64 nowMs);

private:
    QLabel* unit_;
    QLabel* clock_;
    QLabel* lastReport_;
    QLabel* state_;
    LinkStatus::State shownState_{};
    bool painted_ = false;
};
