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
#include <functional>
#include <string>
#include <vector>

class StoreReader;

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

    // Fills the trend with the 8 hours before `nowMs` from the reading
    // store, before the first live report: the last 10 minutes row by row
    // (a folded row at its first and its last time), the rest per second,
    // and the alarm raises as marks. False with `error` set when the store
    // could not be read; what was read stays.
    bool fillFrom(StoreReader& reader, std::int64_t nowMs, std::string& error);
    // The same for [fromMs, toMs) (up to 8 hours) of a fresh recorder: a
    // past range to look at. Reading stops early once `goOn` says no.
    bool fillRange(StoreReader& reader, std::int64_t fromMs, std::int64_t toMs, std::string& error,
                   const std::function<bool()>& goOn = [] { return true; });

    // An alarm raised at `timeMs`; marks may come in any order, and the
    // same alarm at the same time is marked once.
    void markAlarm(std::int64_t timeMs, const QString& text);
    // The marks with fromMs <= time <= toMs, oldest first.
    std::vector<AlarmMark> alarmMarks(std::int64_t fromMs, std::int64_t toMs) const;

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void forgetOldMarks();

    TrendModel model_;
    std::deque<AlarmMark> marks_;  // in time order
};
