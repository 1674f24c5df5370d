#include "report/ReportLamps.h"

namespace {
constexpr int AlarmLamp = 1;
}

const std::array<LampInfo, LampCount>& ReportLamps()
{
    static const std::array<LampInfo, LampCount> lamps{{
        {"Ready", false},
        {"ALARM", true},
        {"Heat ON", false},
        {"Heat Ready", false},
        {"Intelock", true},
        {"Water 1", true},
        {"Water 2", true},
        {"FUSE", true},
        {"DC OCR", true},
        {"Check SW", true},
        {"L Select", false},
        {"R Select", false},
        {"F. Low", true},
        {"F. High", true},
        {"HF O.C.R.", true},
        {"L. Touch", true},
    }};
    return lamps;
}

LampStates LampsOf(std::uint8_t status1, std::uint8_t status2)
{
    LampStates lit{};
    for (int bit = 0; bit < 8; ++bit) {
        const bool set1 = (status1 >> bit) & 1;
        const bool set2 = (status2 >> bit) & 1;
        lit[static_cast<std::size_t>(bit)] = bit == AlarmLamp ? set1 : !set1;
        lit[static_cast<std::size_t>(8 + bit)] = !set2;
    }
    return lit;
}
