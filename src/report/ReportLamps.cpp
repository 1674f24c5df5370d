/*
 * Maps two status bytes to lamp states through one constant table, whose order is also that of the
 * result and of the alarm names. The alarm list filters the computed states, so both answers rest
 * on the same rule.
 */
#include "report/ReportLamps.h"

const std::array<LampInfo, LampCount>& ReportLamps()
{
    static const std::array<LampInfo, LampCount> lamps{{
        {"Ready", false, 1, 0, false},
        {"ALARM", true, 1, 1, true},
        {"Heat ON", false, 1, 2, false},
        {"Heat Ready", false, 1, 3, false},
        {"Intelock", true, 1, 4, false},
        {"Water 1", true, 1, 5, false},
        {"Water 2", true, 1, 6, false},
        {"FUSE", true, 1, 7, false},
        {"DC OCR", true, 2, 0, false},
        {"Check SW", true, 2, 1, false},
        {"L Select", false, 2, 2, false},
        {"R Select", false, 2, 3, false},
        {"F. Low", true, 2, 4, false},
        {"F. High", true, 2, 5, false},
        {"HF O.C.R.", true, 2, 6, false},
        {"L. Touch", true, 2, 7, false},
    }};
    return lamps;
}

LampStates LampsOf(std::uint8_t status1, std::uint8_t status2)
{
    const auto& lamps = ReportLamps();
    LampStates lit{};
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
        const LampInfo& info = lamps[lamp];
        const bool set = (((info.statusByte == 1 ? status1 : status2) >> info.bit) & 1) != 0;
        // Lit when the bit equals litWhenSet: two bytes of 0xFF light only ALARM, two of 0x00
        // light every lamp except ALARM.
        lit[lamp] = set == info.litWhenSet;
    }
    return lit;
}

std::vector<std::string_view> LitAlarmLamps(std::uint8_t status1, std::uint8_t status2)
{
    const auto& lamps = ReportLamps();
    const LampStates lit = LampsOf(status1, status2);
    // The views point at the string literals of the static table, so they stay valid after the
    // call.
    std::vector<std::string_view> names;
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp)
        if (lit[lamp] && lamps[lamp].alarm)
            names.emplace_back(lamps[lamp].name);
    return names;
}
