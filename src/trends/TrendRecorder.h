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
#include <optional>
#include <string>
#include <utility>
#include <vector>

class StoreReader;
struct StoredEvent;
struct StoredReading;

// The stretches in which the store's events say no report came: from a
// silence, a lost port or a stop to the next report, opened port or start.
class SilentStretches {
public:
    // Events in time order.
    void follow(const StoredEvent& event);
    // Asked in time order.
    bool contains(std::int64_t timeMs);

private:
    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> stretches_;  // [begin, end)
    std::size_t next_ = 0;
};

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

    // Fills the trend with [fromMs, toMs) of the reading store, row by row
    // (a folded row as one report a second, where the store's events do not
    // say the unit was silent), and the alarm raises as marks: the 8 hours
    // before now at start, or a past range in a recorder of its own.
    // `goOn` hears the share read so far (0 to 1) now and then; false from
    // it stops the reading, which is no failure. False with `error` set
    // when the store could not be read; what was read stays.
    using GoOn = std::function<bool(double share)>;
    bool fillRange(StoreReader& reader, std::int64_t fromMs, std::int64_t toMs, std::string& error,
                   const GoOn& goOn = [](double) { return true; });
    // What another recorder read (a fill from the store, ending before this
    // one's first report) put under what this one recorded.
    void addOlder(TrendRecorder&& older);

    // While a fill reads into this trend elsewhere, its share done (0 to 1)
    // for views to show; none otherwise.
    std::optional<double> filling() const { return filling_; }
    void setFilling(std::optional<double> share) { filling_ = share; }

    // An alarm raised at `timeMs`; marks may come in any order, and the
    // same alarm at the same time is marked once.
    void markAlarm(std::int64_t timeMs, const QString& text);
    // The marks with fromMs <= time <= toMs, oldest first.
    std::vector<AlarmMark> alarmMarks(std::int64_t fromMs, std::int64_t toMs) const;

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void forgetOldMarks();
    void addRow(const StoredReading& row, std::int64_t lastMs, SilentStretches& silent);

    TrendModel model_;
    std::deque<AlarmMark> marks_;  // in time order
    std::optional<double> filling_;
};
