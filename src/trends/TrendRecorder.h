#pragma once
// A listener of the monitor core that keeps the trend of the seven values
// from every decoded report, shown on the monitor page or not, and the
// alarm marks a trend view draws on its time axis. Lives on the core's
// thread, like every listener; views read it there too.
#include "monitor/MonitorObserver.h"
#include "trends/TrendModel.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

struct AlarmMark {
    std::int64_t timeMs;
    QString text;
};

class TrendRecorder : public MonitorObserver {
public:
    // Marks older than the trend's 8 hours before the newest mark go, and
    // beyond this many the oldest go too, so a flapping alarm cannot make
    // the list grow without end.
    static constexpr std::size_t MaxAlarmMarks = 10000;

    const TrendModel& model() const { return model_; }

    // An alarm raised at `timeMs`; marks may come in any order.
    void markAlarm(std::int64_t timeMs, const QString& text);
    // The marks with fromMs <= time <= toMs, oldest first.
    std::vector<AlarmMark> alarmMarks(std::int64_t fromMs, std::int64_t toMs) const;

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void forgetOldMarks();

    TrendModel model_;
    std::deque<AlarmMark> marks_;  // in time order
};
