/*
 * Steps the simulator's state machine without a program or a line, to foretell the lamp records of
 * a run. FirstAlarm() compares the lamps of each report with those of the report before, and
 * QuickestAlarm() tries many start values with it and keeps the shortest run.
 */
#include "FirstAlarm.h"

#include "UnitState.h"
#include "alarms/AlarmTracker.h"

#include <array>

namespace {

// A lamp is lit while its status bit is 0, but for the alarm lamp (bit 1 of
// the first byte), which is lit while its bit is 1.
std::array<bool, 16> LitLamps(const UnitReading& reading)
{
    // Lamps 0 to 7 come from the first byte, 8 to 15 from the second. A first byte of 0xFD leaves
    // its eight lamps dark.
    std::array<bool, 16> lit{};
    for (int bit = 0; bit < 8; ++bit) {
        const bool set1 = (reading.status1 >> bit) & 1;
        lit[static_cast<std::size_t>(bit)] = bit == 1 ? set1 : !set1;
        lit[static_cast<std::size_t>(8 + bit)] = !((reading.status2 >> bit) & 1);
    }
    return lit;
}

} // namespace

std::optional<AlarmRun> FirstAlarm(std::uint64_t randomStart, int settingPercent, long long limit)
{
    UnitState unit(randomStart, settingPercent);
    AlarmRun run;
    std::array<bool, 16> before{};
    bool alarmSeen = false;
    while (run.reports < limit) {
        const auto lit = LitLamps(unit.next());
        ++run.reports;
        for (std::size_t lamp = 0; lamp < lit.size(); ++lamp) {
            const auto& info = AlarmTracker::Lamps()[lamp];
            if (lit[lamp] != before[lamp])
                run.records.push_back(std::string(info.alarm ? "Alarm " : "Status ") + (lit[lamp] ? "ON " : "OFF ")
                                      + info.name);
        }
        before = lit;
        alarmSeen = alarmSeen || unit.phase() == UnitState::Phase::Alarm;
        // Checked after the records are added, so the report that leaves the alarm is included.
        if (alarmSeen && unit.phase() != UnitState::Phase::Alarm)
            return run;
    }
    return std::nullopt;
}

std::pair<std::uint64_t, AlarmRun> QuickestAlarm(int settingPercent)
{
    std::pair<std::uint64_t, AlarmRun> best{0, {}};
    for (std::uint64_t start = 1; start <= 200; ++start) {
        const auto run = FirstAlarm(start, settingPercent, 400);
        // A count of 0 means none found yet; on a tie the lower start value stays.
        if (run && (best.second.reports == 0 || run->reports < best.second.reports))
            best = {start, *run};
    }
    return best;
}
