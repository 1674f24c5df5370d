#pragma once
// The alarms of a past range, told from its events: each raise with its
// clear and acknowledgement, where they fall in the range. A clear or an
// acknowledgement whose raise came before the range stands for a raise of
// unknown time. No widgets.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct EventRow;

struct RangeAlarm {
    QString name;
    std::optional<std::int64_t> raisedMs;  // none: raised before the range
    std::optional<std::int64_t> clearedMs;
    std::optional<std::int64_t> acknowledgedMs;
};

// From the range's events, oldest first; newest raise first.
std::vector<RangeAlarm> AlarmsOf(const std::vector<EventRow>& oldestFirst);
